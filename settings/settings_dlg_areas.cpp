// Planning the two-area layout of an unconfigured drive, and returning a
// drive to the unconfigured state.
#include "device/device_link.h"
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
  const unsigned long long areaMegabytes = areaTable.PlannedAreaMegabytes();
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
  const orsel::DeviceLink device = Device();
  const orsel::Result<orsel::DeviceStatus> status = device.ReadDeviceStatus();
  if (!Succeeded(status)) return;
  if (deviceHasProtectedArea && !ResetAllowed(status->LockState())) {
    ShowMessage(FromUtf8(kNotUnlockedText));
    EndDialog(ui::IDOK);
    return;
  }
  // A lost drive takes no period calls.
  if (status->LockState() != orsel::LockState::kDriveLost &&
      (!Succeeded(device.SetErasePeriod(0)) || !Succeeded(device.SetIdleLockPeriod(0))))
    return;
  const orsel::Outcome reset = device.ResetAreaInfos();
  if (reset) {
    device.ReconnectDevice();
    EndDialog(ui::IDOK);
    return;
  }
  if (!reset.Error().IsSecurityError()) {
    drive_ui::ReportDeviceError(this, reset.Error());
    return;
  }
  ResetAfterSecurityRefusal();
}

// The drive refused the reset for a security reason: log out of an unlocked
// drive and clear its encryption information, then reset again. The periods
// were already switched off before the first attempt.
void CSettingsDlg::ResetAfterSecurityRefusal() {
  const orsel::DeviceLink device = Device();
  const orsel::Result<orsel::DeviceStatus> read = device.ReadDeviceStatus();
  if (!Succeeded(read)) return;
  orsel::DeviceStatus status = *read;
  if (status.LockState() == orsel::LockState::kNoAuthentication) {
    // Read again, the error record still describes the refused reset.
    drive_ui::ReportDeviceError(this, device.ReadErrorInfo());
    return;
  }
  if (status.LockState() == orsel::LockState::kUnlocked) {
    if (!Succeeded(device.Logout())) return;
    status.MarkLoggedOut();
  }
  // In the unnamed states the drive is left its encryption information.
  if (!orsel::IsUnnamed(status.LockState()) && !Succeeded(device.ClearEncryptionInfo())) return;
  if (!Succeeded(device.ResetAreaInfos())) return;
  device.ReconnectDevice();
  EndDialog(ui::IDOK);
}
