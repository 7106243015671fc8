// Every dialog of the program as built on the display: nothing overlaps,
// every text fits, the keyboard follows the template, and the texts start-up
// and the clock tick put in show whole, the widest ones included.
#include <gtest/gtest.h>

#include <cstdint>

#include "device/device_clock.h"
#include "settings/rules/area_list.h"
#include "settings/settings_resources.h"
#include "ui/testing/template_checks.h"

namespace settings::testing {
namespace {

TEST(SettingsTemplatesTest, EveryDialogIsWellLaidOut) {
  for (const ui::DialogTemplate& dialogTemplate : DialogTemplates())
    ui::testing::ExpectWellLaidOut(dialogTemplate);
}

TEST(SettingsTemplatesTest, CapacityAndClockTextsShowWholeInTheMainDialog) {
  // The largest figure the capacity texts can hold: a drive of 2^32 - 1 MB
  // with nothing allocated, so that both texts show it.
  orsel::AreaTable largest;
  largest.SetTotalSectors(std::uint64_t{0xFFFFFFFF} * 2048);
  largest.SetDataLength(10);
  ASSERT_EQ(largest.TotalMegabytes(), 0xFFFFFFFFu);
  ASSERT_EQ(largest.FreeMegabytes(), 0xFFFFFFFFu);
  ui::testing::ExpectWellLaidOut(SettingsDialogTemplate(),
                                 {{kTotalCapacityText, TotalCapacityText(largest)},
                                  {kFreeCapacityText, FreeCapacityText(largest)},
                                  {kComputerClockText, "2013/12/31 20:00:00"},
                                  {kDriveClockText, "2013/12/31 20:00:00"},
                                  {kDriveClockText, orsel::Tr(orsel::kClockInvalidText)}});
}

}  // namespace
}  // namespace settings::testing
