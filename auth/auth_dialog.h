// The main dialog: finds the drive, refuses drives that need no
// level-1 password, shows the drive clock and the time left before the key
// is erased once a second, and authenticates the typed password.
#pragma once

#include <wx/icon.h>

#include <cstdint>
#include <optional>

#include "base/exit_status.h"
#include "device/device_link.h"
#include "device/device_status.h"
#include "device/secret_text.h"
#include "drive_ui/drive_clock.h"
#include "orselctrl.h"
#include "ui/template_dialog.h"

class AuthDialog : public ui::TemplateDialog {
 public:
  // `drive`: the drive's index in the library's listing; none, the one
  // attached drive.
  explicit AuthDialog(std::optional<uint32_t> drive = std::nullopt);

  // The program's, once the dialog has ended.
  orsel::ExitStatus ExitStatus() const { return exitStatus_; }

 protected:
  void OnInitDialog() override;

 private:
  // Each answers false when it has ended the dialog.
  bool FindDrive();
  bool PassLockStateGate();
  void HideRemainingTimeCaptionWhenErasureIsOff();

  void OnClockTick();
  void OnPasswordEditChange();
  void OnAuthenticateButton();

  orsel::DeviceLink Device() const { return orsel::DeviceLink(deviceHandle_); }

  wxIcon applicationIcon_;
  std::optional<uint32_t> drive_;
  orsel::ExitStatus exitStatus_ = orsel::ExitStatus::kDone;
  ORSEL_HANDLE deviceHandle_ = 0;
  orsel::DeviceStatus deviceStatus_;
  // Follows the edit's text; the edit's own copy is the toolkit's.
  orsel::SecretText enteredPassword_;
  drive_ui::DriveClockDisplay driveClock_;
};
