// Planning the two-area layout of an unconfigured drive, and returning a
// drive to the unconfigured state.
#include "device/device_link.h"
#include "drive_ui/device_error_report.h"
#include "settings/rules/area_list.h"
#include "settings/rules/lock_state_rules.h"
#include "settings/settings_dlg.h"
#include "ui/utf16.h"

using namespace settings;
using ui::FromUtf8;
using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageIcon;

void CSettingsDlg::OnSetAreasButton() {
  if (ShowMessage(FromUtf8(PlanningQuestion(form_.areaTable)), MessageButtons::kYesNo,
                  MessageIcon::kInformation) != MessageAnswer::kYes)
    return;
  // Before the refresh: its OK rule reads it.
  form_.areasPlanned = true;
  // Only this copy changes; OK sends the layout.
  form_.areaTable.WritePlannedLayout();
  RefreshAreaList(form_.deviceStatus, form_.initialMode, true);
  EnableControl(kSetAreasButton, false);
}

void CSettingsDlg::OnResetAreasButton() {
  if (ShowMessage(FromUtf8("領域設定を初期化しても良いですか？"), MessageButtons::kYesNo,
                  MessageIcon::kInformation) != MessageAnswer::kYes)
    return;
  const orsel::DeviceLink device = Device();
  const orsel::Result<orsel::DeviceStatus> status = device.ReadDeviceStatus();
  if (!Succeeded(status)) return;
  if (form_.deviceHasProtectedArea && !ResetAllowed(status->LockState())) {
    ShowMessage(FromUtf8(kNotUnlockedText));
    EndDialog(wxID_OK);
    return;
  }
  // A lost drive takes no period calls.
  if (status->LockState() != orsel::LockState::kDriveLost &&
      (!Succeeded(device.SetErasePeriod(0)) || !Succeeded(device.SetIdleLockPeriod(0))))
    return;
  const orsel::Outcome reset = device.ResetAreaInfos();
  if (reset) {
    device.ReconnectDevice();
    EndDialog(wxID_OK);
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
  EndDialog(wxID_OK);
}
