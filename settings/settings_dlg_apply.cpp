// OK: writing the form to the drive, as one sequence for an unconfigured drive
// or as a password and period change for a configured, unlocked one.
#include <string.h>

#include <optional>
#include <span>
#include <string>

#include "device/auth_key.h"
#include "device/device_error.h"
#include "device/error_info.h"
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
  const std::span<const uint8_t> entries = areaTable.PlannedEntriesBytes();
  if (ORSEL_SetAreaInfos(deviceHandle, entries.data(), static_cast<uint32_t>(entries.size()), 0) == 0 ||
      ORSEL_SetEncryptionInfo(deviceHandle, 0, 1, 0) == 0) {
    ReportDeviceError();
    return false;
  }
  {
    const orsel::AuthKey key = KeyOf(password);
    if (ORSEL_SetAuthInfo_L1(deviceHandle, key.data(), 1, 0, retryLimit, 0, 0, 0) == 0) {
      ReportDeviceError();
      return false;
    }
  }
  // The box decides: planning can untick it while a period typed before
  // planning is still in the form.
  const uint32_t period = IsTicked(kEraseBox) ? ErasePeriodSeconds(eraseDays, eraseMinutes) : 0;
  if (ORSEL_SetErasePeriod(deviceHandle, period) == 0 || ORSEL_SetIdleLockPeriod(deviceHandle, 0) == 0) {
    ReportDeviceError();
    return false;
  }
  ORSEL_ReconnectDevice(deviceHandle);
  return true;
}

bool CSettingsDlg::ApplyChanges() {
  orsel::DeviceStatus status;
  if (ORSEL_GetDeviceStatus(deviceHandle, status.data(), orsel::DeviceStatus::kSize) == 0) {
    ReportDeviceError();
    return true;
  }
  if (status.LockState() != orsel::LockState::kUnlocked) {
    ShowMessage(FromUtf8(kNotUnlockedText));
    return true;
  }
  if (passwordChanged && !ChangePassword()) return false;
  // Untouched erase controls keep the drive's own period to the second; the
  // form shows it rounded down to whole days or minutes.
  const std::optional<uint32_t> untouched = eraseControlsTouchedByUser_ ? std::nullopt : drivePeriodShown_;
  if (ORSEL_SetErasePeriod(deviceHandle, ChangedErasePeriod(Form(), untouched)) == 0) ReportDeviceError();
  return true;
}

// False keeps the dialog open, so that a refused current password can be
// corrected in the change dialog.
bool CSettingsDlg::ChangePassword() {
  const orsel::AuthKey newKey = KeyOf(password);
  const orsel::AuthKey currentKey = KeyOf(currentPassword);
  if (ORSEL_ChangeAuthInfo_L1(deviceHandle, newKey.data(), currentKey.data(), 1, 0, retryLimit, 0, 0, 0) != 0)
    return true;
  const orsel::ErrorInfo refusal = orsel::ReadErrorInfo(deviceHandle);
  if (refusal.IsAuthenticationFailed(orsel::kSenseIllegalRequest)) {
    ShowMessage(FromUtf8("現在のパスワードが間違っています。"));
  } else {
    ReportDeviceError();
  }
  return false;
}
