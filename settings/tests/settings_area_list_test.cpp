// The area list and the free capacity, as start-up fills them from the
// drive's area table.
#include "settings/tests/settings_dialog_fixture.h"
#include "ui/report_list.h"

namespace settings::testing {
namespace {

using Row = std::vector<std::string>;

std::vector<Row> RowsOf(SettingsDialog& dialog) {
  ui::ReportList* list = dialog.List(kAreaList);
  std::vector<Row> rows;
  for (int row = 0; row < list->RowCount(); ++row) {
    Row cells;
    for (int column = 0; column < 3; ++column) cells.push_back(list->CellText(row, column).utf8_string());
    rows.push_back(cells);
  }
  return rows;
}

orsel::AreaTable TableOf(std::vector<orsel::AreaEntry> entries) {
  orsel::AreaTable table;
  table.SetTotalSectors(kDriveSectors);
  table.SetDataLength(static_cast<uint16_t>(10 + 20 * entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) table.SetEntry(i, entries[i]);
  return table;
}

class SettingsAreaListTest : public SettingsDialogTest {};

// Which rows, and which free capacity, a table gives is the list's rule
// (settings/rules/tests/area_list_test.cpp); here the list and the text show
// them, and a listed protected area makes the password and period usable.
TEST_F(SettingsAreaListTest, ShowsTheRowsAndTheFreeCapacityOfTheTable) {
  struct Case {
    std::string name;
    orsel::AreaTable table;
    std::vector<Row> rows;
    std::string free;
    bool protectedArea;
  };
  const Case cases[] = {
      {.name = "planned table",
       .table = ConfiguredTable(),
       .rows = {{"Disk1", "通常領域", "1920MB"}, {"Disk2", "保護領域", "1920MB"}},
       .free = "空き容量 0MB",
       .protectedArea = true},
      {.name = "unknown types",
       .table = TableOf({Entry(0x12, 204800), Entry(0xAB, 4096)}),
       .rows = {{"Disk1", "12h", "100MB"}, {"Disk2", "ABh", "2MB"}},
       .free = "空き容量 3738MB",
       .protectedArea = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    SettingsDialogPtr dialog = Open({.table = c.table});
    EXPECT_EQ(RowsOf(*dialog), c.rows);
    EXPECT_EQ(dialog->ControlText(kFreeCapacityText), Utf8(c.free));
    EXPECT_EQ(dialog->IsControlEnabled(kPasswordButton), c.protectedArea);
    EXPECT_EQ(dialog->IsControlEnabled(kEraseBox), c.protectedArea);
  }
}

TEST_F(SettingsAreaListTest, ProtectedAreaOfALostDriveLeavesEverythingUnavailable) {
  SettingsDialogPtr dialog = Open({.lockByte = 5, .table = ConfiguredTable(), .time = Time(2592000)});
  EXPECT_EQ(RowsOf(*dialog).at(1).at(1), "保護領域");
  EXPECT_FALSE(dialog->IsControlEnabled(kPasswordButton));
  EXPECT_FALSE(dialog->IsControlEnabled(kEraseBox));
  EXPECT_FALSE(dialog->IsTicked(kEraseBox)) << "the drive's period is not shown";
  EXPECT_EQ(orsel::fake::CallsTo(orsel::fake::Op::kGetTimeStatus).size(), 1u) << "start-up's read only";
}

// The level-2 bit of the start-up status decides whether the password
// button opens the change dialog or refuses.
TEST_F(SettingsAreaListTest, LevelTwoBitIsTakenFromTheStatusWithTheDrivesProtectedArea) {
  for (uint8_t lockByte : {uint8_t{0x04}, uint8_t{0x44}}) {
    SCOPED_TRACE(int{lockByte});
    orsel::fake::Reset();
    recorder_.Clear();
    SettingsDialogPtr dialog = Open({.lockByte = lockByte});
    const bool level2 = lockByte == 0x44;
    if (!level2) recorder_.QueueDialog([](wxDialog&) { return wxID_CANCEL; });
    ui::testing::Click(*dialog, kPasswordButton);
    EXPECT_EQ(recorder_.DialogTitles().size(), level2 ? 0u : 1u);
    EXPECT_EQ(recorder_.Boxes().size(), level2 ? 1u : 0u);
  }
}

}  // namespace
}  // namespace settings::testing
