// The 512-byte area table the drive reports: a header with the capacity, then
// up to 25 area entries.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "area_entry_record.h"
#include "byte_order.h"

namespace orsel::vdrive {

class AreaTableRecord {
 public:
  static constexpr std::size_t kSize = 512;
  static constexpr std::size_t kMaxEntries = 25;
  static constexpr std::size_t kHeaderSize = 12;

  AreaTableRecord(uint64_t totalSectors, std::span<const AreaEntryRecord> entries) {
    const std::size_t count = std::min(entries.size(), kMaxEntries);
    // dataLength counts the bytes after itself: the rest of the header and the entries.
    SetField<0, 2>(bytes_, kHeaderSize - 2 + AreaEntryRecord::kSize * count);
    bytes_[3] = static_cast<uint8_t>(count);
    SetField<4, 8>(bytes_, totalSectors);
    for (std::size_t i = 0; i < count; ++i) {
      const auto& entry = entries[i].Bytes();
      std::copy(entry.begin(), entry.end(), bytes_.begin() + kHeaderSize + i * AreaEntryRecord::kSize);
    }
  }

  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

  uint16_t DataLength() const { return static_cast<uint16_t>(GetField<0, 2>(bytes_)); }
  uint8_t EntryCount() const { return bytes_[3]; }
  uint64_t TotalSectors() const { return GetField<4, 8>(bytes_); }

 private:
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace orsel::vdrive
