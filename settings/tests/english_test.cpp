// Settings in English: every dialog laid out for the English texts with none
// left in Japanese, the widest texts the program sets showing whole, and the
// texts of the main dialog and of a question, once. Every other test reads
// the Japanese source texts.
#include <gtest/gtest.h>

#include <cstdint>

#include "device/device_clock.h"
#include "drive_ui/tests/scoped_language.h"
#include "settings/rules/area_list.h"
#include "settings/tests/settings_dialog_fixture.h"
#include "ui/report_list.h"
#include "ui/testing/template_checks.h"

namespace settings::testing {
namespace {

using ui::testing::StateOf;

// The language is a member of the fixture, so it is switched after the base class is constructed
// and before a test body opens its dialog. It is released before the base class is destroyed.
class SettingsInEnglishTest : public SettingsDialogTest {
 protected:
  drive_ui::testing::ScopedLanguage english_{"en"};
};

TEST_F(SettingsInEnglishTest, EveryDialogIsWellLaidOutWithNoJapaneseLeft) {
  for (const ui::DialogTemplate& dialogTemplate : DialogTemplates()) {
    ui::testing::ExpectWellLaidOut(dialogTemplate);
    ui::testing::ExpectNoJapaneseShown(dialogTemplate);
  }
  orsel::AreaTable largest;
  // One megabyte is 2048 sectors here. The factor is widened to 64 bits because the product in 32
  // bits would wrap to 0xFFFFF800 sectors.
  largest.SetTotalSectors(std::uint64_t{0xFFFFFFFF} * 2048);
  largest.SetDataLength(10);
  // The free capacity has to reach ten digits too, or its text below would not be the widest one.
  ASSERT_EQ(largest.FreeMegabytes(), 0xFFFFFFFFu);
  EXPECT_EQ(TotalCapacityText(largest), "Total 4294967295\u00a0MB");
  // A second pass over the main dialog, with its run-time texts in place of those in the template,
  // each paired with the id of the control that shows it.
  ui::testing::ExpectWellLaidOut(SettingsDialogTemplate(),
                                 {{kTotalCapacityText, TotalCapacityText(largest)},
                                  {kFreeCapacityText, FreeCapacityText(largest)},
                                  {kDriveClockText, orsel::Tr(orsel::kClockInvalidText)}});
}

TEST_F(SettingsInEnglishTest, TheTextsOfTheMainDialogAndAQuestion) {
  SettingsDialogPtr dialog = Open();
  EXPECT_EQ(dialog->GetTitle(), "Orsel Settings");
  EXPECT_EQ(StateOf(*dialog, kTotalCapacityText).text, wxString::FromUTF8("Total 3840\u00a0MB"));
  EXPECT_EQ(StateOf(*dialog, kFreeCapacityText).text, wxString::FromUTF8("Free 0\u00a0MB"));
  EXPECT_EQ(StateOf(*dialog, kSetAreasButton).text, "Set Areas");
  EXPECT_EQ(StateOf(*dialog, kResetAreasButton).text, "Reset Areas");
  EXPECT_EQ(StateOf(*dialog, kPasswordButton).text, "Set Password");
  EXPECT_EQ(StateOf(*dialog, kMinutesRadio).text, "min (testing)");
  ui::ReportList* list = dialog->List(kAreaList);
  // Stops the test before the cells of a row that does not exist are read.
  ASSERT_EQ(list->RowCount(), 2);
  EXPECT_EQ(list->CellText(0, 1), "Normal area");
  EXPECT_EQ(list->CellText(1, 1), "Protected area");
  EXPECT_EQ(AboutItemText(), "&About Settings...");

  // The question comes up during the click, so its answer has to be waiting beforehand.
  recorder_.QueueAnswer(ui::MessageAnswer::kNo);
  ui::testing::Click(*dialog, kResetAreasButton);
  EXPECT_EQ(BoxTexts(), std::vector<wxString>{"Reset the area settings?"});
}

TEST_F(SettingsInEnglishTest, PlanningAskedInEnglish) {
  SettingsDialogPtr dialog = Open({.table = UnconfiguredTable()});
  ui::ReportList* list = dialog->List(kAreaList);
  ASSERT_EQ(list->RowCount(), 1);
  EXPECT_EQ(list->CellText(0, 1), "Unallocated");
  EXPECT_EQ(list->CellText(0, 2), "All sectors");
  PlanAreas(*dialog);
  // Comparing the whole list also shows that planning brought up this one box and no other, with
  // both sizes filled into the English sentence.
  EXPECT_EQ(BoxTexts(),
            std::vector<wxString>{wxString::FromUTF8(
                "The drive will get a normal area of 1920\u00a0MB and a protected area of 1920\u00a0MB.")});
}

}  // namespace
}  // namespace settings::testing
