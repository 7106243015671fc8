// Big-endian numbers in byte buffers. The library keeps its own helpers so it
// builds without anything from the programs' side.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orsel::vdrive {

// The bytes as one number, most significant first; at most 8 bytes.
constexpr uint64_t GetBigEndian(std::span<const uint8_t> bytes) {
  uint64_t value = 0;
  for (const uint8_t byte : bytes) value = value << 8 | byte;
  return value;
}

// The low bytes of `value`, most significant first, filling `bytes`.
constexpr void PutBigEndian(std::span<uint8_t> bytes, uint64_t value) {
  for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
    *it = static_cast<uint8_t>(value);
    value >>= 8;
  }
}

// A field of a fixed-size record: `Width` bytes from `Offset`, which must lie
// inside the record (checked when compiling).
template <std::size_t Offset, std::size_t Width, std::size_t Size>
constexpr uint64_t GetField(const std::array<uint8_t, Size>& record) {
  static_assert(Width <= 8 && Offset + Width <= Size, "field outside the record");
  return GetBigEndian(std::span<const uint8_t>(record).subspan(Offset, Width));
}

template <std::size_t Offset, std::size_t Width, std::size_t Size>
constexpr void SetField(std::array<uint8_t, Size>& record, uint64_t value) {
  static_assert(Width <= 8 && Offset + Width <= Size, "field outside the record");
  PutBigEndian(std::span<uint8_t>(record).subspan(Offset, Width), value);
}

}  // namespace orsel::vdrive
