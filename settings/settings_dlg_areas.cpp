// Planning the two-area layout of an unconfigured drive, and returning a
// drive to the unconfigured state.
#include "device/device_error.h"
#include "drive_ui/device_error_report.h"
#include "settings/lock_states.h"
#include "settings/settings_dlg.h"
#include "settings/settings_resources.h"
#include "ui/utf16.h"

using namespace settings;
using ui::FromUtf8;
using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageIcon;

namespace {

// The states in which a drive with a protected area may be reset.
bool ResetAllowed(orsel::LockState lockState) {
  return lockState == orsel::LockState::kNoAuthentication || lockState == orsel::LockState::kUnlocked ||
         lockState == orsel::LockState::kDriveLost;
}

}  // namespace

void CSettingsDlg::OnSetAreasButton() {
  const unsigned long long areaMegabytes = totalSectors >> 12;
  const wxString question = wxString::Format(
      FromUtf8("通常領域 %lluMB, 保護領域 %lluMBで領域設定を行います。"), areaMegabytes, areaMegabytes);
  if (ShowMessage(question, MessageButtons::YesNo, MessageIcon::Information) != MessageAnswer::Yes) return;
  // Before the refresh: its OK rule reads it.
  areasPlanned = true;
  // Only this copy changes; OK sends the layout.
  areaTable.WritePlannedLayout();
  RefreshAreaList(deviceStatus, initialMode, true);
  EnableControl(kSetAreasButton, false);
}

void CSettingsDlg::OnResetAreasButton() {
  if (ShowMessage(FromUtf8("領域設定を初期化しても良いですか？"), MessageButtons::YesNo,
                  MessageIcon::Information) != MessageAnswer::Yes)
    return;
  orsel::DeviceStatus status;
  if (ORSEL_GetDeviceStatus(deviceHandle, status.data(), orsel::DeviceStatus::kSize) == 0) {
    ReportDeviceError();
    return;
  }
  if (deviceHasProtectedArea && !ResetAllowed(status.LockState())) {
    ShowMessage(FromUtf8(kNotUnlockedText));
    EndDialog(ui::IDOK);
    return;
  }
  // A lost drive takes no period calls.
  if (status.LockState() != orsel::LockState::kDriveLost && !SwitchPeriodsOff()) return;
  if (ORSEL_ResetAreaInfos(deviceHandle, 1, 0) != 0) {
    ORSEL_ReconnectDevice(deviceHandle);
    EndDialog(ui::IDOK);
    return;
  }
  const orsel::ErrorInfo refusal = orsel::ReadErrorInfo(deviceHandle);
  if (!refusal.IsSecurityError()) {
    drive_ui::ReportDeviceError(this, refusal);
    return;
  }
  ResetAfterSecurityRefusal();
}

bool CSettingsDlg::SwitchPeriodsOff() {
  if (ORSEL_SetErasePeriod(deviceHandle, 0) == 0 || ORSEL_SetIdleLockPeriod(deviceHandle, 0) == 0) {
    ReportDeviceError();
    return false;
  }
  return true;
}

// The drive refused the reset for a security reason: log out of an unlocked
// drive and clear its encryption information, then reset again. The periods
// were already switched off before the first attempt.
void CSettingsDlg::ResetAfterSecurityRefusal() {
  orsel::DeviceStatus status;
  if (ORSEL_GetDeviceStatus(deviceHandle, status.data(), orsel::DeviceStatus::kSize) == 0) {
    ReportDeviceError();
    return;
  }
  if (status.LockState() == orsel::LockState::kNoAuthentication) {
    // The error record still describes the refused reset.
    ReportDeviceError();
    return;
  }
  if (status.LockState() == orsel::LockState::kUnlocked) {
    if (ORSEL_Logout(deviceHandle) == 0) {
      ReportDeviceError();
      return;
    }
    status.MarkLoggedOut();
  }
  // In the unnamed states the drive is left its encryption information.
  if (!orsel::IsUnnamed(status.LockState()) && ORSEL_ClearEncryptionInfo(deviceHandle, 1, 0) == 0) {
    ReportDeviceError();
    return;
  }
  if (ORSEL_ResetAreaInfos(deviceHandle, 1, 0) == 0) {
    ReportDeviceError();
    return;
  }
  ORSEL_ReconnectDevice(deviceHandle);
  EndDialog(ui::IDOK);
}
