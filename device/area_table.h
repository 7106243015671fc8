// The drive's 512-byte area table: a header and up to 25 area entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/area_entry.h"

namespace orsel {

class AreaTable {
 public:
  static constexpr uint32_t kSize = 512;
  static constexpr std::size_t kMaxEntries = 25;
  static constexpr std::size_t kEntriesOffset = 12;

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

  uint16_t DataLength() const;
  void SetDataLength(uint16_t value);
  uint8_t EntryCount() const { return bytes_[3]; }
  void SetEntryCount(uint8_t value) { bytes_[3] = value; }
  uint64_t TotalSectors() const;
  void SetTotalSectors(uint64_t value);

  // Entry i, 0 <= i < kMaxEntries; throws std::out_of_range beyond the table.
  AreaEntry Entry(std::size_t i) const;
  void SetEntry(std::size_t i, const AreaEntry& entry);

  // The entries the area list shows, as dataLength announces them. A length
  // below the header's own 10 bytes announces none, and no more than the
  // table holds are ever listed.
  std::size_t ListedEntryCount() const;

  // Unconfigured drive: decided by the first entry alone, whatever the header
  // says about the number of entries.
  bool FirstEntryUnallocated() const { return Entry(0).IsUnallocated(); }

  uint32_t TotalMegabytes() const;
  // Capacity not taken by a listed, allocated entry (wraps like the drive's
  // own arithmetic when the entries claim more than the drive has).
  uint64_t FreeSectors() const;
  uint32_t FreeMegabytes() const;
  // Size of each of the two planned areas.
  uint64_t PlannedAreaMegabytes() const;

  // Plans the two-area layout in this copy: a normal and a protected area of
  // half the drive each. Bytes the layout does not cover are kept as read.
  void WritePlannedLayout();

  // The entries as ORSEL_SetAreaInfos takes them: 20 bytes per entryCount from
  // the first entry on, never past the end of the table.
  std::span<const uint8_t> PlannedEntriesBytes() const;

 private:
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace orsel
