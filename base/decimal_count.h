// A count as the programs' command lines take it, so that orsel and the
// dialogs refuse the same words: decimal digits only, no sign, no space, no
// more than a given number of digits, leading zeros among them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orsel {

// Nine digits always fit in 32 bits.
inline constexpr std::size_t kMaxCountDigits = 9;

constexpr std::optional<uint32_t> DecimalCount(std::string_view text,
                                               std::size_t maxDigits = kMaxCountDigits) {
  if (text.empty() || text.size() > std::min(maxDigits, kMaxCountDigits)) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}

}  // namespace orsel
