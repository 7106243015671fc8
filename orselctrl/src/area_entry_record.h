// One 20-byte area entry as the drive stores and reports it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "byte_order.h"

namespace orsel::vdrive {

// The entry is held as its 20 raw bytes and the accessors decode big-endian fields on demand: type
// in byte 0, flags in byte 1, start in bytes 4 to 11, sector count in bytes 12 to 19. Bytes 2 and
// 3 have no accessor, but they survive FromBytes and Bytes unchanged and count in the comparison.
class AreaEntryRecord {
 public:
  static constexpr std::size_t kSize = 20;
  static constexpr uint8_t kProtectedArea = 0x40;
  static constexpr uint64_t kUnallocated = ~uint64_t{0};

  static AreaEntryRecord FromBytes(std::span<const uint8_t, kSize> bytes) {
    AreaEntryRecord entry;
    std::copy(bytes.begin(), bytes.end(), entry.bytes_.begin());
    return entry;
  }
  // The one entry of a drive without a layout.
  static AreaEntryRecord Unallocated() {
    AreaEntryRecord entry;
    entry.SetSectorCount(kUnallocated);
    return entry;
  }

  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

  uint8_t AreaType() const { return bytes_[0]; }
  void SetAreaType(uint8_t value) { bytes_[0] = value; }
  uint8_t AreaFlags() const { return bytes_[1]; }
  void SetAreaFlags(uint8_t value) { bytes_[1] = value; }
  uint64_t StartLba() const { return GetField<4, 8>(bytes_); }
  void SetStartLba(uint64_t value) { SetField<4, 8>(bytes_, value); }
  uint64_t SectorCount() const { return GetField<12, 8>(bytes_); }
  void SetSectorCount(uint64_t value) { SetField<12, 8>(bytes_, value); }

  bool IsUnallocated() const { return SectorCount() == kUnallocated; }
  // An unallocated entry is ruled out first, so a type byte of 0x40 does not count without a real
  // sector count.
  bool IsProtectedArea() const { return !IsUnallocated() && AreaType() == kProtectedArea; }

  bool operator==(const AreaEntryRecord&) const = default;

 private:
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace orsel::vdrive
