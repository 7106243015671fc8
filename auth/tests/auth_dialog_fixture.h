// A AuthDialog on a scripted drive, with every box recorded and the pause after
// a wrong password recorded instead of waited for.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "auth/auth_dialog.h"
#include "auth/auth_resources.h"
#include "device/device_status.h"
#include "device/error_info.h"
#include "device/time_status.h"
#include "orselctrl/testing/fake_orselctrl.h"
#include "ui/blocking_sleep.h"
#include "ui/testing/dialog_driver.h"
#include "ui/testing/modal_recorder.h"

namespace auth::testing {

struct DestroyDialog {
  void operator()(wxDialog* dialog) const { dialog->Destroy(); }
};
using AuthDialogPtr = std::unique_ptr<AuthDialog, DestroyDialog>;

inline constexpr ORSEL_HANDLE kHandle = 42;

// Bits beside the lock state are set so that only bits 0-2 can decide.
inline orsel::DeviceStatus StatusWithLockState(uint8_t lockState) {
  orsel::DeviceStatus status;
  status.SetLockByte(static_cast<uint8_t>(0xF8 | lockState));
  return status;
}

// A valid drive clock, 2013-01-01 00:00:00 UTC.
inline orsel::TimeStatus TimeWithCounters(uint32_t erasePeriod, uint32_t elapsed, uint8_t flags = 0) {
  orsel::TimeStatus status;
  status.SetTimeFlags(flags);
  status.SetClock(2013, 1, 1, 0, 0, 0);
  status.SetErasePeriodSeconds(erasePeriod);
  status.SetElapsedSeconds(elapsed);
  return status;
}

class AuthDialogTest : public ::testing::Test {
 protected:
  AuthDialogTest() {
    wxTheApp->SetAppName("Auth");
    previousSleep_ =
        ui::ReplaceBlockingSleep([this](std::chrono::milliseconds pause) { pauses_.push_back(pause); });
    ResetScript();
  }
  ~AuthDialogTest() override { ui::ReplaceBlockingSleep(std::move(previousSleep_)); }

  // One drive in `lockState`; `atStart` answers the time read of the
  // initialisation.
  void ScriptDrive(uint8_t lockState, orsel::fake::Reply atStart) {
    orsel::fake::Queue(orsel::fake::Op::kGetDeviceStatus,
                       orsel::fake::Succeed(StatusWithLockState(lockState)));
    orsel::fake::Queue(orsel::fake::Op::kGetTimeStatus, std::move(atStart));
  }
  void ScriptLockedDrive(const orsel::TimeStatus& atStart = TimeWithCounters(86400, 0)) {
    ScriptDrive(3, orsel::fake::Succeed(atStart));
  }

  // Constructed and initialised, as RunModal does before showing it; on the
  // drive of that index when one is chosen, as --drive does.
  AuthDialogPtr Open(std::optional<uint32_t> drive = std::nullopt) {
    AuthDialogPtr dialog(new AuthDialog(drive));
    dialog->Initialise();
    return dialog;
  }

  // A locked drive, its dialog open, and the script and records cleared of
  // the start-up.
  AuthDialogPtr OpenOnLockedDrive(const orsel::TimeStatus& atStart = TimeWithCounters(86400, 0)) {
    ScriptLockedDrive(atStart);
    AuthDialogPtr dialog = Open();
    EXPECT_FALSE(dialog->Result().has_value()) << "the dialog closed at start-up";
    ForgetStartUp();
    return dialog;
  }

  void ForgetStartUp() {
    EXPECT_EQ(orsel::fake::UnusedReplyCount(), 0u);
    ResetScript();
  }

  // Forgets every reply, call and box so far.
  void ResetScript() {
    using orsel::fake::Op;
    orsel::fake::Reset();
    orsel::fake::SetDefault(Op::kGetDeviceHandle, orsel::fake::Returns(kHandle));
    // A stray tick must not meet the all-zero record, whose year 0 fails.
    orsel::fake::SetDefault(Op::kGetTimeStatus, orsel::fake::Succeed(TimeWithCounters(0, 0)));
    recorder_.Clear();
  }

  orsel::fake::ScopedFake fake_;
  ui::testing::ModalRecorder recorder_;
  std::vector<std::chrono::milliseconds> pauses_;

 private:
  ui::SleepFunction previousSleep_;
};

}  // namespace auth::testing
