// Opens the main dialog on a drive scripted in the device-control double,
// with every box and nested dialog answered by a recorder, a fixed computer
// clock and a zone nine hours ahead of UTC without daylight saving time.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "device/area_table.h"
#include "device/device_status.h"
#include "device/error_info.h"
#include "device/tests/scoped_time_zone.h"
#include "device/time_status.h"
#include "orselctrl/testing/fake_orselctrl.h"
#include "settings/settings_dialog.h"
#include "settings/settings_resources.h"
#include "ui/testing/dialog_driver.h"
#include "ui/testing/modal_recorder.h"

namespace settings::testing {

inline constexpr uint64_t kDriveSectors = 7864320;  // 3840 MB
// 2013-05-01 00:03:07 UTC, 09:03:07 in the test zone.
inline constexpr std::time_t kNow = 1367366587;

// A drive never configured: one unallocated entry.
orsel::AreaTable UnconfiguredTable(uint64_t totalSectors = kDriveSectors);
// A configured drive: a normal and a protected area of half the drive each.
orsel::AreaTable ConfiguredTable(uint64_t totalSectors = kDriveSectors);
// A configured drive without a protected area: one normal area.
orsel::AreaTable NormalAreaOnly();
// An allocated entry of `sectors` with the given type.
orsel::AreaEntry Entry(uint8_t areaType, uint64_t sectors);

// The device error box's text (UTF-8) ending in `detail`, e.g. "ERROR: 31".
std::string ErrorText(const char* detail);

orsel::DeviceStatus Status(uint8_t lockByte);
orsel::TimeStatus Time(uint32_t erasePeriodSeconds, uint8_t timeFlags = 0);

// The drive as start-up reads it; every later read of the same record gets
// the same answer unless a test queues another.
struct FakeDrive {
  uint8_t lockByte = 4;  // unlocked
  orsel::AreaTable table = ConfiguredTable();
  orsel::TimeStatus time = Time(0);
};

struct DestroyDialog {
  void operator()(SettingsDialog* dialog) const;
};
using SettingsDialogPtr = std::unique_ptr<SettingsDialog, DestroyDialog>;

class SettingsDialogTest : public ::testing::Test {
 protected:
  SettingsDialogTest();

  // Scripts the drive's records as the defaults of their reads.
  void Script(const FakeDrive& drive);
  // Scripts the drive and runs the dialog's initialisation without showing it.
  SettingsDialogPtr Open(const FakeDrive& drive = {});
  SettingsDialogEnvironment Environment();

  // The library calls made from `mark` (an earlier size of the call record) on.
  static std::vector<std::string> CallsSince(std::size_t mark);
  // The same without the "ORSEL_" of each name, for tables of call sequences.
  static std::vector<std::string> OpsSince(std::size_t mark);
  static std::size_t Mark() { return orsel::fake::Calls().size(); }
  std::vector<wxString> BoxTexts() const { return recorder_.BoxTexts(); }
  // Answers the next password dialog with OK and these values (the current
  // password is for the change dialog only).
  void QueuePasswordAccepted(const wxString& password, uint8_t retryLimit,
                             const wxString& currentPassword = {});
  // Plans the layout, answering its question Yes.
  void PlanAreas(SettingsDialog& dialog);

  orsel::ScopedTimeZone zone_{"JST-9"};
  orsel::fake::ScopedFake fake_;
  ui::testing::ModalRecorder recorder_;
  std::time_t now_ = kNow;
};

// Texts as the tests compare them.
wxString Utf8(const std::string& text);

}  // namespace settings::testing
