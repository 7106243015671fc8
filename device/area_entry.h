// One 20-byte entry of the drive's area table.
#pragma once

#include <array>
#include <cstdint>

#include "device/big_endian.h"

namespace orsel {

class AreaEntry {
 public:
  static constexpr uint32_t kSize = 20;
  static constexpr uint8_t kNormalArea = 0x00;
  static constexpr uint8_t kProtectedArea = 0x40;
  static constexpr uint64_t kUnallocated = ~uint64_t{0};

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

  uint8_t AreaType() const { return bytes_[0]; }
  void SetAreaType(uint8_t value) { bytes_[0] = value; }
  uint8_t AreaFlags() const { return bytes_[1]; }
  void SetAreaFlags(uint8_t value) { bytes_[1] = value; }
  uint64_t StartLba() const { return GetBigEndian64(&bytes_[4]); }
  void SetStartLba(uint64_t value) { PutBigEndian64(&bytes_[4], value); }
  uint64_t SectorCount() const { return GetBigEndian64(&bytes_[12]); }
  void SetSectorCount(uint64_t value) { PutBigEndian64(&bytes_[12], value); }

  bool IsUnallocated() const { return SectorCount() == kUnallocated; }

  // The size shown in the area list: bytes wrap at 2^64 before the shift, and
  // the list shows the low 32 bits of the result.
  uint32_t SizeInMegabytes() const { return static_cast<uint32_t>((SectorCount() * 512) >> 20); }

 private:
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace orsel
