// OK: writing the form to the drive, as one sequence for an unconfigured drive
// or as a password and period change for a configured, unlocked one.
#include "device/auth_key.h"
#include "device/device_link.h"
#include "drive_ui/device_error_report.h"
#include "settings/rules/lock_state_rules.h"
#include "settings/settings_dlg.h"
#include "ui/utf16.h"

using namespace settings;
using ui::FromUtf8;

void CSettingsDlg::OnOkButton() {
  const bool close = form_.initialMode ? ApplyInitialSetup() : ApplyChanges();
  if (close) EndDialog(wxID_OK);
}

// The first failure stops the sequence; the next OK starts it again from the
// area layout.
bool CSettingsDlg::ApplyInitialSetup() {
  const orsel::DeviceLink device = Device();
  if (!Succeeded(device.SetAreaInfos(form_.areaTable)) || !Succeeded(device.SetEncryptionInfo()))
    return false;
  {
    // The key wipes itself as soon as the drive has seen it.
    const orsel::AuthKey key = orsel::DeriveAuthKey(form_.password);
    if (!Succeeded(device.SetAuthInfoL1(key, form_.retryLimit))) return false;
  }
  // The box decides: planning can untick it while a period typed before
  // planning is still in the form.
  const uint32_t period = form_.InitialErasePeriod(IsTicked(kEraseBox));
  if (!Succeeded(device.SetErasePeriod(period)) || !Succeeded(device.SetIdleLockPeriod(0))) return false;
  device.ReconnectDevice();
  return true;
}

bool CSettingsDlg::ApplyChanges() {
  const orsel::DeviceLink device = Device();
  const orsel::Result<orsel::DeviceStatus> status = device.ReadDeviceStatus();
  if (!Succeeded(status)) return true;
  if (status->LockState() != orsel::LockState::kUnlocked) {
    ShowMessage(FromUtf8(kNotUnlockedText));
    return true;
  }
  if (form_.passwordChanged && !ChangePassword()) return false;
  // Untouched erase controls keep the drive's own period to the second; the
  // form shows it rounded down to whole days or minutes.
  (void)Succeeded(device.SetErasePeriod(form_.ChangedErasePeriod(IsTicked(kEraseBox))));
  return true;
}

// False keeps the dialog open, so that a refused current password can be
// corrected in the change dialog.
bool CSettingsDlg::ChangePassword() {
  const orsel::DeviceLink device = Device();
  const orsel::AuthKey newKey = orsel::DeriveAuthKey(form_.password);
  const orsel::AuthKey currentKey = orsel::DeriveAuthKey(form_.currentPassword);
  const orsel::Outcome changed = device.ChangeAuthInfoL1(newKey, currentKey, form_.retryLimit);
  if (changed) return true;
  if (changed.Error().IsWrongCurrentPasswordAtChange()) {
    ShowMessage(FromUtf8("現在のパスワードが間違っています。"));
  } else {
    // Read again, as every device error report does.
    drive_ui::ReportDeviceError(this, device.ReadErrorInfo());
  }
  return false;
}
