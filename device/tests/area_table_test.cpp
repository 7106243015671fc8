/*
 * Checks the area table byte by byte: big-endian fields at fixed offsets, the number of entries
 * the header announces, the capacity sums and the layout planned for an unconfigured drive. Two
 * header fields steer different things: the data length decides which entries are listed and
 * counted as used, the entry count how many bytes are handed out for sending. The expected numbers
 * rest on 512-byte sectors, 2048 to the megabyte, and several cases pin down where a sum wraps or
 * is cut to 32 bits.
 */
#include "device/area_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace orsel {
namespace {

// Sets type and sector count alone; start and flags stay as a new entry has them.
AreaEntry Allocated(uint8_t type, uint64_t sectors) {
  AreaEntry entry;
  entry.SetAreaType(type);
  entry.SetSectorCount(sectors);
  return entry;
}

AreaEntry Unallocated(uint8_t type) {
  return Allocated(type, AreaEntry::kUnallocated);
}

TEST(AreaEntryTest, FieldsAreBigEndianAtTheirOffsets) {
  AreaEntry entry;
  // The start takes bytes 4-11 and the count bytes 12-19. 0x3C0000 is 3932160, and the count is
  // one more so that swapped fields would show. The 0xEE bytes belong to no field read here and
  // would spoil a value read from the wrong offset.
  const uint8_t raw[AreaEntry::kSize] = {0x40, 0xC1, 0xEE, 0xEE, 0, 0, 0, 0,    0,    0x3C,
                                         0x00, 0x00, 0,    0,    0, 0, 0, 0x3C, 0x00, 0x01};
  std::copy(std::begin(raw), std::end(raw), entry.data());
  EXPECT_EQ(entry.AreaType(), 0x40);
  EXPECT_EQ(entry.AreaFlags(), 0xC1);
  EXPECT_EQ(entry.StartLba(), 3932160u);
  EXPECT_EQ(entry.SectorCount(), 3932161u);
  EXPECT_FALSE(entry.IsUnallocated());
}

TEST(AreaEntryTest, AllOnesSectorCountIsUnallocatedWhateverTheType) {
  EXPECT_TRUE(Unallocated(AreaEntry::kProtectedArea).IsUnallocated());
  EXPECT_TRUE(Unallocated(AreaEntry::kNormalArea).IsUnallocated());
  // One below the all-ones mark is still an ordinary, if huge, sector count.
  EXPECT_FALSE(Allocated(AreaEntry::kNormalArea, AreaEntry::kUnallocated - 1).IsUnallocated());
}

TEST(AreaEntryTest, SizeInMegabytesWrapsAt64BitsAndKeepsTheLow32) {
  struct Case {
    uint64_t sectors;
    uint32_t megabytes;
  };
  // 2047 sectors fall one short of a megabyte and round down to 0; 3932160 / 2048 is 1920. The
  // bytes are computed first, which is why 2^55 sectors of 2^9 bytes already come to nothing.
  for (const Case& c : {
           Case{2047, 0}, Case{2048, 1}, Case{3932160, 1920}, Case{uint64_t{1} << 32, 2097152},
           Case{(uint64_t{1} << 44) + 2048, 1},  // 2^33 + 1 MB, shown by its low 32 bits
           Case{uint64_t{1} << 55, 0},           // 2^64 bytes wrap to 0
       }) {
    SCOPED_TRACE(c.sectors);
    EXPECT_EQ(Allocated(0, c.sectors).SizeInMegabytes(), c.megabytes);
  }
}

TEST(AreaTableTest, HeaderFieldsAreBigEndian) {
  AreaTable table;
  // Bytes 0-1 hold the data length (0x32 is 50), byte 3 the entry count, and bytes 4-11 the total
  // (0x780000 is 7864320). Byte 2 is filler that must reach neither neighbour.
  const uint8_t header[12] = {0x00, 0x32, 0xEE, 0x02, 0, 0, 0, 0, 0x00, 0x78, 0x00, 0x00};
  std::copy(std::begin(header), std::end(header), table.data());
  EXPECT_EQ(table.DataLength(), 50);
  EXPECT_EQ(table.EntryCount(), 2);
  EXPECT_EQ(table.TotalSectors(), 7864320u);
}

TEST(AreaTableTest, ListedEntryCountFollowsDataLengthWithinTheTable) {
  struct Case {
    uint16_t dataLength;
    std::size_t listed;
  };
  // The data length does not count its own two bytes, so 10 bytes of header come before the first
  // 20-byte entry: (50 - 10) / 20 is 2, and 69 still gives 2 because a partial entry is dropped.
  // Lengths below 10 must not wrap in the subtraction, and anything past 510 stops at the 25
  // entries that fit.
  for (const Case& c : {Case{0, 0}, Case{9, 0}, Case{10, 0}, Case{29, 0}, Case{30, 1}, Case{50, 2},
                        Case{69, 2}, Case{509, 24}, Case{510, 25}, Case{530, 25}, Case{0xFFFF, 25}}) {
    SCOPED_TRACE(c.dataLength);
    AreaTable table;
    table.SetDataLength(c.dataLength);
    EXPECT_EQ(table.ListedEntryCount(), c.listed);
  }
}

TEST(AreaTableTest, EntriesAreReadFromByte12OnAndStopAtTheLastOne) {
  AreaTable table;
  table.SetEntry(0, Allocated(0x12, 1));
  // The last entry starts at byte 12 + 24 * 20 = 492.
  table.SetEntry(24, Allocated(0xAB, 2));
  EXPECT_EQ(table.data()[12], 0x12);
  EXPECT_EQ(table.data()[492], 0xAB);
  EXPECT_EQ(table.Entry(24).SectorCount(), 2u);
  EXPECT_THROW(table.Entry(25), std::out_of_range);
}

TEST(AreaTableTest, FirstEntryDecidesUnconfiguredWhateverTheHeaderSays) {
  AreaTable table;
  // A data length of 0 lists no entry at all, yet the first one is still looked at.
  table.SetDataLength(0);
  table.SetEntry(0, Unallocated(AreaEntry::kNormalArea));
  EXPECT_TRUE(table.FirstEntryUnallocated());
  table.SetEntry(0, Allocated(AreaEntry::kNormalArea, 2048));
  EXPECT_FALSE(table.FirstEntryUnallocated());
}

TEST(AreaTableTest, TotalMegabytesKeepsTheLow32Bits) {
  AreaTable table;
  table.SetTotalSectors(uint64_t{1} << 32);
  EXPECT_EQ(table.TotalMegabytes(), 2097152u);
  // This is 2^32 + 5 megabytes, of which the low 32 bits leave 5.
  table.SetTotalSectors((uint64_t{1} << 43) + 5 * 2048);
  EXPECT_EQ(table.TotalMegabytes(), 5u);
}

TEST(AreaTableTest, FreeCapacityCountsOnlyListedAllocatedEntries) {
  AreaTable table;
  table.SetTotalSectors(uint64_t{1} << 20);  // 512 MB
  // A length of 70 lists three entries. The first and third use 2048 + 4096 = 6144 sectors, or 3
  // MB, leaving 509 of 512. The unallocated one between them must be skipped, since its all-ones
  // count would act as minus one in the sum.
  table.SetDataLength(10 + 3 * 20);
  table.SetEntry(0, Allocated(AreaEntry::kNormalArea, 2048));
  table.SetEntry(1, Unallocated(AreaEntry::kProtectedArea));
  table.SetEntry(2, Allocated(AreaEntry::kProtectedArea, 4096));
  table.SetEntry(3, Allocated(AreaEntry::kNormalArea, 100000));  // beyond dataLength
  EXPECT_EQ(table.FreeSectors(), (uint64_t{1} << 20) - 6144);
  EXPECT_EQ(table.FreeMegabytes(), 509u);
}

TEST(AreaTableTest, FreeCapacityWrapsWhenEntriesClaimMoreThanTheDrive) {
  AreaTable table;
  table.SetTotalSectors(0);
  table.SetDataLength(30);
  table.SetEntry(0, Allocated(AreaEntry::kNormalArea, 2048));
  // 2^64 - 2048 sectors is 2^53 - 1 MB, shown by its low 32 bits.
  EXPECT_EQ(table.FreeMegabytes(), 0xFFFFFFFFu);
}

TEST(AreaTableTest, NoListedEntryLeavesAllCapacityFree) {
  AreaTable table;
  table.SetTotalSectors(7864320);
  // A length of 10 covers the header alone, so the allocated entry below is not subtracted.
  table.SetDataLength(10);
  table.SetEntry(0, Allocated(AreaEntry::kNormalArea, 2048));
  EXPECT_EQ(table.FreeMegabytes(), table.TotalMegabytes());
}

TEST(AreaTableTest, PlannedAreaMegabytesIsQuarterOfTheMegabyteCountIn64Bits) {
  AreaTable table;
  // One planned area is half the drive, which in megabytes is the sector count divided by 4096:
  // 2^32 gives 2^20. The second case gives 2^48, which a 32-bit result could not hold.
  table.SetTotalSectors(uint64_t{1} << 32);
  EXPECT_EQ(table.PlannedAreaMegabytes(), 1048576u);
  table.SetTotalSectors(uint64_t{1} << 60);
  EXPECT_EQ(table.PlannedAreaMegabytes(), uint64_t{1} << 48);
}

// A table as read from an unconfigured drive, with recognisable filler in the
// bytes the planning must keep.
AreaTable ReadTable(uint64_t totalSectors) {
  AreaTable table;
  // Neighbouring bytes differ, and the pattern of 7 does not line up with the 20-byte entries, so
  // a shifted or overlong write shows up in the comparisons.
  for (std::size_t i = 0; i < AreaTable::kSize; ++i) table.data()[i] = static_cast<uint8_t>(0xA0 + i % 7);
  table.SetDataLength(30);
  table.SetEntryCount(1);
  table.SetTotalSectors(totalSectors);
  table.SetEntry(0, Unallocated(AreaEntry::kNormalArea));
  return table;
}

TEST(AreaTableTest, PlannedLayoutOf7864320SectorsIsExactlyTwoHalves) {
  const AreaTable before = ReadTable(7864320);
  AreaTable table = before;
  table.WritePlannedLayout();

  // Half of 7864320 is 3932160, or 0x3C0000. It appears as the count of both entries and as the
  // start of the second, which begins where the first ends.
  const std::vector<uint8_t> expectedEntries = {
      0x00, 0x41, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0x3C, 0x00, 0x00,
      0x40, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0x3C, 0x00, 0x00, 0, 0, 0, 0, 0, 0x3C, 0x00, 0x00,
  };
  const auto sent = table.PlannedEntriesBytes();
  EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.end()), expectedEntries);
  // The bytes to send are a view into the table itself, not a copy, so the table must outlive
  // them.
  EXPECT_EQ(sent.data(), table.data() + 12);

  EXPECT_EQ(table.data()[0], 0x00);
  // Two entries make a data length of 10 + 2 * 20 = 50. Byte 2, the total sectors and everything
  // from byte 52 on must stay as the drive gave them.
  EXPECT_EQ(table.data()[1], 50);
  EXPECT_EQ(table.data()[2], before.data()[2]);
  EXPECT_EQ(table.data()[3], 2);
  for (std::size_t i = 4; i < 12; ++i) EXPECT_EQ(table.data()[i], before.data()[i]) << i;
  for (std::size_t i = 52; i < AreaTable::kSize; ++i) EXPECT_EQ(table.data()[i], before.data()[i]) << i;

  EXPECT_EQ(table.ListedEntryCount(), 2u);
  EXPECT_EQ(table.Entry(0).SizeInMegabytes(), 1920u);
  EXPECT_EQ(table.Entry(1).SizeInMegabytes(), 1920u);
  EXPECT_EQ(table.PlannedAreaMegabytes(), 1920u);
  EXPECT_EQ(table.FreeMegabytes(), 0u);
  EXPECT_FALSE(table.FirstEntryUnallocated());
}

TEST(AreaTableTest, OddLastSectorStaysOutsideBothPlannedAreas) {
  // 7864321 halves to 3932160 with one sector over. That sector is free, but too small to show as
  // a megabyte.
  AreaTable table = ReadTable(7864321);
  table.WritePlannedLayout();
  EXPECT_EQ(table.Entry(0).StartLba(), 0u);
  EXPECT_EQ(table.Entry(0).SectorCount(), 3932160u);
  EXPECT_EQ(table.Entry(1).StartLba(), 3932160u);
  EXPECT_EQ(table.Entry(1).SectorCount(), 3932160u);
  EXPECT_EQ(table.FreeSectors(), 1u);
  EXPECT_EQ(table.FreeMegabytes(), 0u);
}

TEST(AreaTableTest, PlannedEntriesBytesFollowEntryCountButNeverLeaveTheTable) {
  struct Case {
    uint8_t entryCount;
    std::size_t bytes;
  };
  // Each entry adds 20 bytes up to 25 entries. A count of 26 would ask for 520 bytes, past the
  // table's end, so the view stays at 500. It starts at byte 12 even when it is empty.
  for (const Case& c : {Case{0, 0}, Case{1, 20}, Case{2, 40}, Case{25, 500}, Case{26, 500}, Case{255, 500}}) {
    SCOPED_TRACE(int{c.entryCount});
    AreaTable table;
    table.SetEntryCount(c.entryCount);
    const auto sent = table.PlannedEntriesBytes();
    EXPECT_EQ(sent.size(), c.bytes);
    EXPECT_EQ(sent.data(), table.data() + 12);
  }
}

}  // namespace
}  // namespace orsel
