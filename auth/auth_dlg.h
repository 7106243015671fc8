// The main dialog (dialog 102): finds the drive, refuses drives that need no
// level-1 password, shows the drive clock and the time left before the key
// is erased once a second, and authenticates the typed password.
#pragma once

#include <wx/icon.h>

#include <cstdint>
#include <string>

#include "device/device_status.h"
#include "orselctrl.h"
#include "drive_ui/clock_failure_box.h"
#include "ui/template_dialog.h"

class CAuthDlg : public ui::TemplateDialog {
 public:
  CAuthDlg();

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
  bool AuthenticateEnteredPassword();
  void ReportAuthenticationFailure();
  void OpenAboutBox();

  wxIcon applicationIcon;
  uint32_t deviceCount = 0;
  ORSEL_HANDLE deviceHandle = 0;
  orsel::DeviceStatus deviceStatus;
  std::u16string enteredPassword;
  drive_ui::ClockFailureBox clockFailureBox;
};
