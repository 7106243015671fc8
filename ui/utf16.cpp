#include "ui/utf16.h"

namespace ui {

std::u16string ToUtf16(const wxString& text) {
  std::u16string out;
  out.reserve(text.length());
  for (wxUniChar ch : text) {
    auto cp = static_cast<char32_t>(ch.GetValue());
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

wxString FromUtf16(std::u16string_view text) {
  wxString out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    bool highSurrogate = cp >= 0xD800 && cp <= 0xDBFF;
    if (highSurrogate && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    out += wxUniChar(static_cast<wxUint32>(cp));
  }
  return out;
}

size_t Utf16Length(const wxString& text) {
  size_t units = 0;
  for (wxUniChar ch : text) units += ch.GetValue() >= 0x10000 ? 2 : 1;
  return units;
}

}  // namespace ui
