// The area list's rows and the capacity texts, from the drive's area table.
#include "settings/rules/area_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace settings {
namespace {

// A megabyte is 2048 sectors here, so 7864320 / 2048 gives the 3840 MB from which the free
// capacities below are counted down.
constexpr uint64_t kDriveSectors = 7864320;  // 3840 MB

orsel::AreaEntry Entry(uint8_t areaType, uint64_t sectors) {
  orsel::AreaEntry entry;
  entry.SetAreaType(areaType);
  entry.SetSectorCount(sectors);
  return entry;
}

// The data length covers a 10-byte header and 20 bytes per entry, so a table of two entries
// announces 50 and one of none announces 10.
orsel::AreaTable TableOf(const std::vector<orsel::AreaEntry>& entries,
                         uint64_t totalSectors = kDriveSectors) {
  orsel::AreaTable table;
  table.SetTotalSectors(totalSectors);
  table.SetDataLength(static_cast<uint16_t>(10 + 20 * entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) table.SetEntry(i, entries[i]);
  return table;
}

orsel::AreaTable PlannedTable() {
  orsel::AreaTable table;
  table.SetTotalSectors(kDriveSectors);
  table.WritePlannedLayout();
  return table;
}

TEST(AreaListTest, ListsWhatDataLengthAnnouncesWithinTheTable) {
  struct Case {
    std::string name;
    orsel::AreaTable table;
    std::vector<AreaRow> rows;
    std::string free;
    bool protectedArea;
  };
  // The planned entries stay in the table and only the announced length shrinks. Empty rows, full
  // free capacity and no protected area therefore show that an unannounced entry counts for
  // nothing.
  orsel::AreaTable noEntries = PlannedTable();
  noEntries.SetDataLength(10);
  // A length of 5 is less than the header alone; an unsigned 5 - 10 would wrap to a huge entry
  // count, where no rows are expected.
  orsel::AreaTable belowHeader = PlannedTable();
  belowHeader.SetDataLength(5);
  orsel::AreaTable overlong = TableOf({});
  // Every slot holds 1 MB, and 0xFFFF announces (65535 - 10) / 20 = 3276 entries. The rows must
  // stop at 25, which leaves 3840 - 25 = 3815 MB free.
  for (std::size_t i = 0; i < orsel::AreaTable::kMaxEntries; ++i) overlong.SetEntry(i, Entry(0x00, 2048));
  overlong.SetDataLength(0xFFFF);
  std::vector<AreaRow> twentyFive;
  for (int i = 1; i <= 25; ++i) twentyFive.push_back({"Disk" + std::to_string(i), "通常領域", "1MB"});
  // 2^43 sectors: 2^32 MB shows as 0 (+1 MB); the free capacity wraps below
  // zero, 2^64 - 2^43 + 2048 sectors, of which the MB keep the low 32 bits.
  const uint64_t huge = uint64_t{1} << 43;

  // Free capacity is the total less the allocated entries: 3840 - 100 - 2 = 3738 MB for the
  // unknown types. An unallocated entry takes nothing away, hence 3840 - 1000 = 2840 MB, yet its
  // type 0x40 still makes the table list a protected area.
  const Case cases[] = {
      {.name = "dataLength 10",
       .table = noEntries,
       .rows = {},
       .free = "空き容量 3840MB",
       .protectedArea = false},
      {.name = "dataLength below the header",
       .table = belowHeader,
       .rows = {},
       .free = "空き容量 3840MB",
       .protectedArea = false},
      {.name = "planned table",
       .table = PlannedTable(),
       .rows = {{"Disk1", "通常領域", "1920MB"}, {"Disk2", "保護領域", "1920MB"}},
       .free = "空き容量 0MB",
       .protectedArea = true},
      {.name = "unknown types",
       .table = TableOf({Entry(0x12, 204800), Entry(0xAB, 4096)}),
       .rows = {{"Disk1", "12h", "100MB"}, {"Disk2", "ABh", "2MB"}},
       .free = "空き容量 3738MB",
       .protectedArea = false},
      {.name = "unallocated protected entry",
       .table = TableOf({Entry(0x00, 2048000), Entry(0x40, orsel::AreaEntry::kUnallocated)}),
       .rows = {{"Disk1", "通常領域", "1000MB"}, {"Disk2", "空き領域", "全セクタ"}},
       .free = "空き容量 2840MB",
       .protectedArea = true},
      {.name = "more than 25 entries announced",
       .table = overlong,
       .rows = twentyFive,
       .free = "空き容量 3815MB",
       .protectedArea = false},
      {.name = "sizes show the low 32 bits of their megabytes",
       .table = TableOf({Entry(0x00, huge + 2048)}, 4096),
       .rows = {{"Disk1", "通常領域", "1MB"}},
       .free = "空き容量 1MB",
       .protectedArea = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AreaListRows(c.table), c.rows);
    EXPECT_EQ(FreeCapacityText(c.table), c.free);
    EXPECT_EQ(ListsProtectedArea(c.table), c.protectedArea);
  }
  EXPECT_EQ(TotalCapacityText(PlannedTable()), "合計容量 3840MB");
}

}  // namespace
}  // namespace settings
