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
  // Longer input is cut at the table's size; shorter input leaves the remaining bytes as the
  // AreaTable constructor set them.
  std::memcpy(table.data(), data, std::min<std::size_t>(size, AreaTable::kSize));
  return table;
}

void CheckListing(const AreaTable& table) {
  const std::size_t length = table.DataLength();
  // dataLength counts 10 header bytes and 20 per entry: 50 gives 2 entries, 29 gives 0, and 530
  // would give 26 but is held at 25. The test for less than 10 keeps the unsigned subtraction from
  // wrapping to a huge count.
  const std::size_t expected = length < 10 ? 0 : std::min<std::size_t>((length - 10) / 20, 25);
  Expect(table.ListedEntryCount() == expected, "listed entries follow dataLength, at most 25");

  uint64_t used = 0;
  for (std::size_t i = 0; i < table.ListedEntryCount(); ++i) {
    const AreaEntry entry = table.Entry(i);
    const uint8_t* raw = table.data() + AreaTable::kEntriesOffset + i * AreaEntry::kSize;
    Expect(std::equal(entry.Bytes().begin(), entry.Bytes().end(), raw), "entry is the table's bytes");
    Expect(entry.IsUnallocated() == (GetBigEndian64(raw + 12) == ~uint64_t{0}), "unallocated means all ones");
    // The product wraps at 64 bits and the cast keeps the low 32. 2048 sectors give 1 MB; an
    // all-ones count gives 0xFFFFFFFF.
    Expect(entry.SizeInMegabytes() == static_cast<uint32_t>((GetBigEndian64(raw + 12) * 512) >> 20),
           "entry size in MB");
    // An unallocated entry's all-ones count must be left out: added to an unsigned sum it would
    // act as minus one.
    if (!entry.IsUnallocated()) used += entry.SectorCount();
  }
  // Arbitrary entries can claim more than the capacity. Both sides are unsigned, so the difference
  // wraps instead of stopping at 0.
  Expect(table.FreeSectors() == table.TotalSectors() - used, "free space wraps like the drive's");
  Expect(table.FreeMegabytes() == static_cast<uint32_t>((table.TotalSectors() - used) >> 11), "free MB");
  Expect(table.TotalMegabytes() == static_cast<uint32_t>(table.TotalSectors() >> 11), "total MB");
  // A shift by 11 turns 512-byte sectors into MB; the twelfth bit halves that, as each planned
  // area gets half the drive. 4096 sectors are 2 MB in total and 1 MB planned.
  Expect(table.PlannedAreaMegabytes() == table.TotalSectors() >> 12, "planned MB");
  Expect(table.FirstEntryUnallocated() == table.Entry(0).IsUnallocated(), "first entry decides");

  bool refused = false;
  // kMaxEntries is the first index past the end. An exception of another type is not caught here
  // and would end the run.
  try {
    (void)table.Entry(AreaTable::kMaxEntries);
  } catch (const std::out_of_range&) {
    refused = true;
  }
  Expect(refused, "no entry past the table");
}

void CheckEntriesToSend(const AreaTable& table) {
  const auto bytes = table.PlannedEntriesBytes();
  // This length follows entryCount, not dataLength as the listing does. An entryCount of 30 would
  // ask for 600 bytes, but 500 is what remains of 512 after the 12 bytes before the entries.
  const std::size_t expected = std::min<std::size_t>(table.EntryCount() * 20u, 500u);
  Expect(bytes.size() == expected, "entries sent: 20 per entryCount, never past the table");
  Expect(bytes.data() == table.data() + AreaTable::kEntriesOffset, "entries sent from byte 12");
}

// The layout is written into a copy, so the table as read stays available to show what must be
// kept.
void CheckPlanning(const AreaTable& read) {
  AreaTable planned = read;
  planned.WritePlannedLayout();
  // Integer division drops an odd last sector: with 7 sectors the areas cover 0-2 and 3-5, and
  // sector 6 belongs to neither.
  const uint64_t half = read.TotalSectors() / 2;

  Expect(planned.DataLength() == 50 && planned.EntryCount() == 2, "planned header");
  Expect(planned.data()[2] == read.data()[2], "byte 2 kept");
  Expect(planned.TotalSectors() == read.TotalSectors(), "capacity kept");
  const AreaEntry normal = planned.Entry(0);
  const AreaEntry protectedArea = planned.Entry(1);
  Expect(normal.AreaType() == 0x00 && normal.AreaFlags() == 0x41 && normal.StartLba() == 0 &&
             normal.SectorCount() == half,
         "normal area");
  Expect(protectedArea.AreaType() == 0x40 && protectedArea.AreaFlags() == 0xC1 &&
             protectedArea.StartLba() == half && protectedArea.SectorCount() == half,
         "protected area");
  Expect(normal.data()[2] == 0 && normal.data()[3] == 0 && protectedArea.data()[2] == 0 &&
             protectedArea.data()[3] == 0,
         "bytes 2-3 of planned entries are 0");
  // 52 is the 12 bytes before the entries plus two entries of 20; from there on the planned table
  // must equal the one read.
  Expect(std::equal(planned.Bytes().begin() + 52, planned.Bytes().end(), read.Bytes().begin() + 52),
         "entries after the second kept");
  Expect(planned.ListedEntryCount() == 2, "planned table lists two entries");

  const auto sent = planned.PlannedEntriesBytes();
  Expect(sent.size() == 40 && std::equal(sent.begin(), sent.end(), planned.data() + 12), "40 bytes sent");
}

}  // namespace
}  // namespace orsel::fuzz

// The three checks take the table by const reference, so none affects the input of another.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const orsel::AreaTable table = orsel::fuzz::TableFrom(data, size);
  orsel::fuzz::CheckListing(table);
  orsel::fuzz::CheckEntriesToSend(table);
  orsel::fuzz::CheckPlanning(table);
  return 0;
}
