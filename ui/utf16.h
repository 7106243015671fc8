// wxString holds 32-bit characters here; the drive and the typing limits count
// UTF-16 code units, so conversions happen at this one boundary.
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

namespace ui {

// Calls `sink` with each UTF-16 unit of `text`, a character beyond the BMP
// as its two surrogates.
template <class Sink>
void ForEachUtf16Unit(const wxString& text, Sink&& sink) {
  for (wxUniChar ch : text) {
    auto cp = static_cast<char32_t>(ch.GetValue());
    if (cp >= 0x10000) {
      cp -= 0x10000;
      sink(static_cast<char16_t>(0xD800 + (cp >> 10)));
      sink(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      sink(static_cast<char16_t>(cp));
    }
  }
}

// Calls `sink` with each code point of UTF-16 `text`; a surrogate without
// its partner stands for itself.
template <class Sink>
void ForEachCodePoint(std::u16string_view text, Sink&& sink) {
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    const bool highSurrogate = cp >= 0xD800 && cp <= 0xDBFF;
    if (highSurrogate && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    sink(cp);
  }
}

std::u16string ToUtf16(const wxString& text);
// Allocated once, at its full size: no shorter copy is left behind in freed
// memory while it grows.
wxString FromUtf16(std::u16string_view text);
size_t Utf16Length(const wxString& text);
inline wxString FromUtf8(const std::string& text) {
  return wxString::FromUTF8(text.data(), text.size());
}

}  // namespace ui
