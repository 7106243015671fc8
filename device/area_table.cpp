/*
 * Edits an in-memory copy of the drive's area table; nothing here talks to the drive. Entries are
 * copied out and in whole, so a changed AreaEntry counts only once SetEntry stores it. The header
 * measures the entries twice: the data length governs listing and free space, the entry count
 * governs how many bytes PlannedEntriesBytes hands out. WritePlannedLayout sets both and takes the
 * drive's size from the total already in the header.
 */
#include "device/area_table.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "device/big_endian.h"

namespace orsel {
namespace {

constexpr std::size_t kHeaderLengthCounted = 10;  // dataLength counts the header bytes after itself

// The last valid index, 24, gives 12 + 24 * 20 = 492, so its entry ends exactly at byte 512.
std::size_t EntryOffset(std::size_t i) {
  if (i >= AreaTable::kMaxEntries) throw std::out_of_range("area table entry index");
  return AreaTable::kEntriesOffset + i * AreaEntry::kSize;
}

AreaEntry PlannedEntry(uint8_t type, uint8_t flags, uint64_t start, uint64_t count) {
  AreaEntry entry;
  entry.SetAreaType(type);
  entry.SetAreaFlags(flags);
  entry.SetStartLba(start);
  entry.SetSectorCount(count);
  return entry;
}

}  // namespace

uint16_t AreaTable::DataLength() const {
  return GetBigEndian16(&bytes_[0]);
}
void AreaTable::SetDataLength(uint16_t value) {
  PutBigEndian16(&bytes_[0], value);
}
uint64_t AreaTable::TotalSectors() const {
  return GetBigEndian64(&bytes_[4]);
}
void AreaTable::SetTotalSectors(uint64_t value) {
  PutBigEndian64(&bytes_[4], value);
}

AreaEntry AreaTable::Entry(std::size_t i) const {
  AreaEntry entry;
  std::memcpy(entry.data(), &bytes_[EntryOffset(i)], AreaEntry::kSize);
  return entry;
}

void AreaTable::SetEntry(std::size_t i, const AreaEntry& entry) {
  std::memcpy(&bytes_[EntryOffset(i)], entry.data(), AreaEntry::kSize);
}

std::size_t AreaTable::ListedEntryCount() const {
  const std::size_t length = DataLength();
  if (length < kHeaderLengthCounted) return 0;
  // The division drops a trailing partial entry: a length of 69 gives 59 / 20 = 2.
  return std::min((length - kHeaderLengthCounted) / AreaEntry::kSize, kMaxEntries);
}

uint32_t AreaTable::TotalMegabytes() const {
  return static_cast<uint32_t>(TotalSectors() >> 11);
}

uint64_t AreaTable::FreeSectors() const {
  uint64_t free = TotalSectors();
  for (std::size_t i = 0; i < ListedEntryCount(); ++i) {
    const AreaEntry listed = Entry(i);
    // An unallocated entry's count is all ones; subtracting it would wrap and add a sector.
    if (!listed.IsUnallocated()) free -= listed.SectorCount();
  }
  return free;
}

uint32_t AreaTable::FreeMegabytes() const {
  return static_cast<uint32_t>(FreeSectors() >> 11);
}

uint64_t AreaTable::PlannedAreaMegabytes() const {
  // One shift halves the drive, eleven more turn 512-byte sectors into megabytes.
  return TotalSectors() >> 12;
}

void AreaTable::WritePlannedLayout() {
  // An odd last sector stays outside both areas.
  const uint64_t half = TotalSectors() >> 1;
  SetEntry(0, PlannedEntry(AreaEntry::kNormalArea, 0x41, 0, half));
  SetEntry(1, PlannedEntry(AreaEntry::kProtectedArea, 0xC1, half, half));
  SetEntryCount(2);
  SetDataLength(kHeaderLengthCounted + std::size_t{2} * AreaEntry::kSize);
}

std::span<const uint8_t> AreaTable::PlannedEntriesBytes() const {
  // The count byte can claim 255 entries, or 5100 bytes; the minimum holds the view to 500.
  const std::size_t length =
      std::min<std::size_t>(std::size_t{EntryCount()} * AreaEntry::kSize, kSize - kEntriesOffset);
  return std::span<const uint8_t>(bytes_).subspan(kEntriesOffset, length);
}

}  // namespace orsel
