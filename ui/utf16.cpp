/*
 * Builds the string conversions and the count on the two walkers in the header, so they agree on
 * surrogates.
 */
#include "ui/utf16.h"

namespace ui {

std::u16string ToUtf16(const wxString& text) {
  std::u16string out;
  // A lower bound only: characters beyond the BMP add two units.
  out.reserve(text.length());
  ForEachUtf16Unit(text, [&out](char16_t unit) { out.push_back(unit); });
  return out;
}

wxString FromUtf16(std::u16string_view text) {
  wxString out;
  // Never more characters than units.
  out.reserve(text.size());
  ForEachCodePoint(text, [&out](char32_t cp) { out += wxUniChar(static_cast<wxUint32>(cp)); });
  return out;
}

size_t Utf16Length(const wxString& text) {
  size_t units = 0;
  ForEachUtf16Unit(text, [&units](char16_t) { ++units; });
  return units;
}

}  // namespace ui
