// OK: writing the form to the drive, as one sequence for an unconfigured drive
// or as a password and period change for a configured, unlocked one.
#include <string.h>

#include <optional>
#include <string>

#include "device/auth_key.h"
#include "device/device_link.h"
#include "drive_ui/device_error_report.h"
#include "settings/erase_period_form.h"
#include "settings/lock_states.h"
#include "settings/settings_dlg.h"
#include "settings/settings_resources.h"
#include "ui/utf16.h"

using namespace settings;
using ui::FromUtf8;

namespace {

orsel::AuthKey KeyOf(const wxString& password) {
  std::u16string units = ui::ToUtf16(password);
  orsel::AuthKey key = orsel::DeriveAuthKey(units);
  explicit_bzero(units.data(), units.size() * sizeof(char16_t));
  return key;
}

}  // namespace

void CSettingsDlg::OnOkButton() {
  const bool close = initialMode ? ApplyInitialSetup() : ApplyChanges();
  if (close) EndDialog(ui::IDOK);
}

// The first failure stops the sequence; the next OK starts it again from the
// area layout.
bool CSettingsDlg::ApplyInitialSetup() {
  const orsel::DeviceLink device = Device();
  if (!Succeeded(device.SetAreaInfos(areaTable)) || !Succeeded(device.SetEncryptionInfo())) return false;
  {
    const orsel::AuthKey key = KeyOf(password);
    if (!Succeeded(device.SetAuthInfoL1(key, retryLimit))) return false;
  }
  // The box decides: planning can untick it while a period typed before
  // planning is still in the form.
  const uint32_t period = IsTicked(kEraseBox) ? ErasePeriodSeconds(eraseDays, eraseMinutes) : 0;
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
  if (passwordChanged && !ChangePassword()) return false;
  // Untouched erase controls keep the drive's own period to the second; the
  // form shows it rounded down to whole days or minutes.
  const std::optional<uint32_t> untouched = eraseControlsTouchedByUser_ ? std::nullopt : drivePeriodShown_;
  (void)Succeeded(device.SetErasePeriod(ChangedErasePeriod(Form(), untouched)));
  return true;
}

// False keeps the dialog open, so that a refused current password can be
// corrected in the change dialog.
bool CSettingsDlg::ChangePassword() {
  const orsel::DeviceLink device = Device();
  const orsel::AuthKey newKey = KeyOf(password);
  const orsel::AuthKey currentKey = KeyOf(currentPassword);
  const orsel::Outcome changed = device.ChangeAuthInfoL1(newKey, currentKey, retryLimit);
  if (changed) return true;
  if (changed.Error().IsWrongCurrentPasswordAtChange()) {
    ShowMessage(FromUtf8("現在のパスワードが間違っています。"));
  } else {
    // Read again, as every device error report does.
    drive_ui::ReportDeviceError(this, device.ReadErrorInfo());
  }
  return false;
}
