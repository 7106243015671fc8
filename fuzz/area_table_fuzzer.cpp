// The area table as the library fills it, with any header and entries: the
// area list, the capacity figures and the area planning must stay inside the
// 512 bytes and keep to their arithmetic.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "device/area_table.h"
#include "device/big_endian.h"
#include "fuzz_check.h"

namespace orsel::fuzz {
namespace {

AreaTable TableFrom(const uint8_t* data, std::size_t size) {
  AreaTable table;
  std::memcpy(table.data(), data, std::min<std::size_t>(size, AreaTable::size));
  return table;
}

void CheckListing(const AreaTable& table) {
  const std::size_t length = table.dataLength();
  const std::size_t expected = length < 10 ? 0 : std::min<std::size_t>((length - 10) / 20, 25);
  Expect(table.ListedEntryCount() == expected, "listed entries follow dataLength, at most 25");

  uint64_t used = 0;
  for (std::size_t i = 0; i < table.ListedEntryCount(); ++i) {
    const AreaEntry entry = table.entry(i);
    const uint8_t* raw = table.data() + AreaTable::kEntriesOffset + i * AreaEntry::size;
    Expect(std::equal(entry.bytes().begin(), entry.bytes().end(), raw), "entry is the table's bytes");
    Expect(entry.isUnallocated() == (GetBigEndian64(raw + 12) == ~uint64_t{0}), "unallocated means all ones");
    Expect(entry.sizeInMegabytes() == static_cast<uint32_t>((GetBigEndian64(raw + 12) * 512) >> 20),
           "entry size in MB");
    if (!entry.isUnallocated()) used += entry.sectorCount();
  }
  Expect(table.freeSectors() == table.totalSectors() - used, "free space wraps like the drive's");
  Expect(table.freeMegabytes() == static_cast<uint32_t>((table.totalSectors() - used) >> 11), "free MB");
  Expect(table.totalMegabytes() == static_cast<uint32_t>(table.totalSectors() >> 11), "total MB");
  Expect(table.plannedAreaMegabytes() == table.totalSectors() >> 12, "planned MB");
  Expect(table.firstEntryUnallocated() == table.entry(0).isUnallocated(), "first entry decides");

  bool refused = false;
  try {
    (void)table.entry(AreaTable::kMaxEntries);
  } catch (const std::out_of_range&) {
    refused = true;
  }
  Expect(refused, "no entry past the table");
}

void CheckEntriesToSend(const AreaTable& table) {
  const auto bytes = table.PlannedEntriesBytes();
  const std::size_t expected = std::min<std::size_t>(table.entryCount() * 20u, 500u);
  Expect(bytes.size() == expected, "entries sent: 20 per entryCount, never past the table");
  Expect(bytes.data() == table.data() + AreaTable::kEntriesOffset, "entries sent from byte 12");
}

void CheckPlanning(const AreaTable& read) {
  AreaTable planned = read;
  planned.WritePlannedLayout();
  const uint64_t half = read.totalSectors() / 2;

  Expect(planned.dataLength() == 50 && planned.entryCount() == 2, "planned header");
  Expect(planned.data()[2] == read.data()[2], "byte 2 kept");
  Expect(planned.totalSectors() == read.totalSectors(), "capacity kept");
  const AreaEntry normal = planned.entry(0);
  const AreaEntry protectedArea = planned.entry(1);
  Expect(normal.areaType() == 0x00 && normal.areaFlags() == 0x41 && normal.startLba() == 0 &&
             normal.sectorCount() == half,
         "normal area");
  Expect(protectedArea.areaType() == 0x40 && protectedArea.areaFlags() == 0xC1 &&
             protectedArea.startLba() == half && protectedArea.sectorCount() == half,
         "protected area");
  Expect(normal.data()[2] == 0 && normal.data()[3] == 0 && protectedArea.data()[2] == 0 &&
             protectedArea.data()[3] == 0,
         "bytes 2-3 of planned entries are 0");
  Expect(std::equal(planned.bytes().begin() + 52, planned.bytes().end(), read.bytes().begin() + 52),
         "entries after the second kept");
  Expect(planned.ListedEntryCount() == 2, "planned table lists two entries");

  const auto sent = planned.PlannedEntriesBytes();
  Expect(sent.size() == 40 && std::equal(sent.begin(), sent.end(), planned.data() + 12), "40 bytes sent");
}

}  // namespace
}  // namespace orsel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const orsel::AreaTable table = orsel::fuzz::TableFrom(data, size);
  orsel::fuzz::CheckListing(table);
  orsel::fuzz::CheckEntriesToSend(table);
  orsel::fuzz::CheckPlanning(table);
  return 0;
}
