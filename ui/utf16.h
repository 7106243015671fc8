// wxString holds 32-bit characters here; the drive and the typing limits count
// UTF-16 code units, so conversions happen at this one boundary.
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

namespace ui {

std::u16string ToUtf16(const wxString& text);
wxString FromUtf16(std::u16string_view text);
size_t Utf16Length(const wxString& text);
inline wxString FromUtf8(const std::string& text) {
  return wxString::FromUTF8(text.data(), text.size());
}

}  // namespace ui
