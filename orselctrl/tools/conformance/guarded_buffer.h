// A record buffer with guard bytes on both sides, all filled with one byte:
// what the library wrote outside the length it was given shows in the guards,
// and a field it left unwritten shows the fill. Every buffer handed to the
// library is one, so a library that writes past it never reaches this
// program's own memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records.h"

namespace orselctrl::conformance {

inline constexpr std::size_t kGuardBytes = 64;
inline constexpr uint8_t kFills[2] = {0xA5, 0x5A};

class GuardedBuffer {
 public:
  GuardedBuffer(std::size_t length, uint8_t fill)
      : bytes_(length + 2 * kGuardBytes, fill), length_(length), fill_(fill) {}

  uint8_t* data() { return bytes_.data() + kGuardBytes; }
  std::size_t Length() const { return length_; }

  // The first guard byte changed, as an offset from the buffer's start
  // (negative before it), or nothing when both guards are intact.
  std::optional<long> TouchedOutside() const {
    for (std::size_t i = 0; i < kGuardBytes; ++i) {
      if (bytes_[i] != fill_) return static_cast<long>(i) - static_cast<long>(kGuardBytes);
    }
    for (std::size_t i = kGuardBytes + length_; i < bytes_.size(); ++i) {
      if (bytes_[i] != fill_) return static_cast<long>(i - kGuardBytes);
    }
    return std::nullopt;
  }
  std::string OutsideText() const {
    const auto at = TouchedOutside();
    if (!at) return "no byte outside the buffer written";
    return "byte at offset " + std::to_string(*at) + " written (buffer of " + std::to_string(length_) +
           " bytes)";
  }
  Bytes Record(std::size_t size) const {
    const auto start = bytes_.begin() + static_cast<std::ptrdiff_t>(kGuardBytes);
    return Bytes(start, start + static_cast<std::ptrdiff_t>(size));
  }

 private:
  Bytes bytes_;
  std::size_t length_;
  uint8_t fill_;
};

}  // namespace orselctrl::conformance
