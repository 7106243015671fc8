/*
 * Runs the password dialog and carries out the authentication, with its message boxes, itself.
 * OnInitDialog stores the handle and status of the drive it finds and goes on only if the lock
 * state passes. Timer ticks then refresh the time texts, while edit changes update the password
 * and the button. A click sends the derived key and branches three ways: success ends the dialog,
 * a wrong password leaves it open after a pause, and any other failure is reported and then ends
 * it.
 */
#include "auth/auth_dlg.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "auth/auth_resources.h"
#include "auth/rules/lock_state_gate.h"
#include "auth/rules/remaining_time.h"
#include "device/auth_key.h"
#include "device/error_info.h"
#include "device/time_status.h"
#include "drive_ui/device_error_report.h"
#include "drive_ui/drive_discovery_step.h"
#include "ui/about_dlg.h"
#include "ui/blocking_sleep.h"
#include "ui/utf16.h"

namespace {

// Holds the next attempt back after a wrong password.
constexpr std::chrono::milliseconds kWrongPasswordPause{1000};

constexpr const char* kAuthenticatedText = "認証に成功しました。";
constexpr const char* kWrongPasswordText = "認証に失敗しました。";

}  // namespace

CAuthDlg::CAuthDlg()
    : ui::TemplateDialog(nullptr, auth::AuthDialogTemplate()),
      applicationIcon_(auth::ApplicationIcon()),
      driveClock_(auth::kDeviceTimeText) {
  OnTextChange(auth::kPasswordEdit, &CAuthDlg::OnPasswordEditChange);
  OnClick(auth::kAuthenticateButton, &CAuthDlg::OnAuthenticateButton);
  OnTimer(&CAuthDlg::OnClockTick);
}

void CAuthDlg::OnInitDialog() {
  InstallAboutItem(auth::AboutItemText(),
                   [this] { ui::ShowAboutBox(this, auth::AboutDialogTemplate(), applicationIcon_); });
  SetIcon(applicationIcon_);
  SetControlText(auth::kDeviceTimeText, wxString());
  SetControlText(auth::kRemainingTimeText, wxString());
  // Stays disabled until OnPasswordEditChange sees some text.
  EnableControl(auth::kAuthenticateButton, false);

  // FindDrive must run first, because the gate judges the status it stores. Each has already ended
  // the dialog when it answers false, so the set-up just stops here.
  if (!FindDrive() || !PassLockStateGate()) return;

  // Started after both checks, so that no tick is set going for a dialog that is already ending.
  StartRepeatingTimer(drive_ui::kClockTickMilliseconds);
  HideRemainingTimeCaptionWhenErasureIsOff();
  SetTypingLimit(auth::kPasswordEdit, orsel::kMaxPasswordUnits);
}

bool CAuthDlg::FindDrive() {
  const std::optional<drive_ui::FoundDrive> found = drive_ui::DiscoverDriveOrClose(*this);
  if (!found) return false;
  deviceHandle_ = found->handle;
  deviceStatus_ = found->status;
  return true;
}

bool CAuthDlg::PassLockStateGate() {
  const char* refusal = auth::LockStateRefusal(deviceStatus_.LockState());
  if (refusal == nullptr) return true;
  CloseWithMessage(ui::FromUtf8(refusal));
  return false;
}

// Decided once: the caption stays when the period cannot be read now.
void CAuthDlg::HideRemainingTimeCaptionWhenErasureIsOff() {
  const std::optional<orsel::TimeStatus> status = Device().ReadTimeStatusQuietly();
  if (status && status->ErasePeriodSeconds() == 0) SetControlText(auth::kRemainingTimeCaption, wxString());
}

void CAuthDlg::OnClockTick() {
  const std::optional<orsel::TimeStatus> status = driveClock_.Tick(*this, Device(), std::time(nullptr));
  if (!status) return;
  // An empty result means erasure is off, and the control is then left as it was.
  if (const std::optional<std::string> remaining = auth::RemainingTimeText(*status))
    SetControlText(auth::kRemainingTimeText, ui::FromUtf8(*remaining));
}

void CAuthDlg::OnPasswordEditChange() {
  enteredPassword_ = ui::ToUtf16(ControlText(auth::kPasswordEdit));
  // Clearing the edit disables the button again, so a click cannot submit an empty password.
  EnableControl(auth::kAuthenticateButton, !enteredPassword_.empty());
}

void CAuthDlg::OnAuthenticateButton() {
  // The lambda gives the key a scope of its own: it is destroyed on return, before a message box
  // can keep this handler waiting.
  const orsel::Outcome authenticated = [this] {
    // The key wipes itself as soon as the drive has seen it.
    const orsel::AuthKey key = orsel::DeriveAuthKey(enteredPassword_);
    return Device().Authenticate(key);
  }();
  if (authenticated) {
    ShowMessage(ui::FromUtf8(kAuthenticatedText), ui::MessageButtons::kOk, ui::MessageIcon::kInformation);
    EndDialog(wxID_OK);
    return;
  }
  // Tested before any further call to the drive, since this case needs nothing more than the error
  // already at hand.
  if (authenticated.Error().IsWrongPasswordAtAuthentication()) {
    // The dialog stays as it is for another attempt.
    ShowMessage(ui::FromUtf8(kWrongPasswordText), ui::MessageButtons::kOk, ui::MessageIcon::kError);
    // The pause begins once ShowMessage has returned and holds this handler for 1000 ms.
    ui::BlockingSleep(kWrongPasswordPause);
    return;
  }
  ReportAuthenticationFailure();
  // A failure ends the dialog with the same wxID_OK as a success, so the result code does not tell
  // them apart.
  EndDialog(wxID_OK);
}

// Only a fresh status tells a lost drive from any other failure.
void CAuthDlg::ReportAuthenticationFailure() {
  // If this read fails too, its own error is the one reported, not that of the authentication.
  const orsel::Result<orsel::DeviceStatus> status = Device().ReadDeviceStatus();
  if (!status) {
    drive_ui::ReportDeviceError(this, status.Error());
    return;
  }
  if (status->LockState() == orsel::LockState::kDriveLost) {
    ShowMessage(ui::FromUtf8(orsel::kDriveLostText), ui::MessageButtons::kOk, ui::MessageIcon::kError);
    return;
  }
  // Read again now, the record still describes the failed authentication.
  drive_ui::ReportDeviceError(this, Device().ReadErrorInfo());
}
