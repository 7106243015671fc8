#include "auth/auth_dlg.h"

#include <chrono>
#include <ctime>

#include "auth/about_dlg.h"
#include "auth/auth_resources.h"
#include "auth/remaining_time.h"
#include "device/auth_key.h"
#include "device/device_clock.h"
#include "device/device_error.h"
#include "device/drive_discovery.h"
#include "device/error_info.h"
#include "device/time_status.h"
#include "drive_ui/device_error_report.h"
#include "drive_ui/drive_discovery_step.h"
#include "ui/blocking_sleep.h"
#include "ui/utf16.h"

namespace {

constexpr int kClockPeriodMs = 1000;
// Holds the next attempt back after a wrong password.
constexpr std::chrono::milliseconds kWrongPasswordPause{1000};

constexpr const char* kDriveLostText = "Orselドライブが失われました。";
constexpr const char* kExpiredText = "期限切れ";
constexpr const char* kAuthenticatedText = "認証に成功しました。";
constexpr const char* kWrongPasswordText = "認証に失敗しました。";

// The message that refuses a drive in this lock state, or nullptr when the
// drive waits for its level-1 password (3, and 6 and 7, which have no name).
const char* LockStateRefusal(orsel::LockState lockState) {
  switch (lockState) {
    case orsel::LockState::kNoAuthentication:
    case orsel::LockState::kNoAuthenticationAlt:
    case orsel::LockState::kUnlocked:
      return "認証の必要はありません。";
    case orsel::LockState::kLevel2Locked:
      return "L2パスワードはこのツールでは認証できません。";
    case orsel::LockState::kDriveLost:
      return kDriveLostText;
    case orsel::LockState::kLocked:
      break;
  }
  return nullptr;
}

// AUTHENTICATION FAILED, whether the drive reports it as an illegal request
// or as not ready.
bool IsWrongPassword(const orsel::ErrorInfo& error) {
  return error.IsAuthenticationFailed(orsel::kSenseIllegalRequest) ||
         error.IsAuthenticationFailed(orsel::kSenseNotReady);
}

}  // namespace

CAuthDlg::CAuthDlg()
    : ui::TemplateDialog(nullptr, auth::AuthDialogTemplate()), applicationIcon(auth::ApplicationIcon()) {
  OnTextChange(auth::kPasswordEdit, &CAuthDlg::OnPasswordEditChange);
  OnClick(auth::kAuthenticateButton, &CAuthDlg::OnAuthenticateButton);
  OnTimer(&CAuthDlg::OnClockTick);
}

void CAuthDlg::OnInitDialog() {
  InstallAboutItem(auth::AboutItemText(), [this] { OpenAboutBox(); });
  SetIcon(applicationIcon);
  SetControlText(auth::kDeviceTimeText, wxString());
  SetControlText(auth::kRemainingTimeText, wxString());
  EnableControl(auth::kAuthenticateButton, false);

  if (!FindDrive() || !PassLockStateGate()) return;

  StartRepeatingTimer(kClockPeriodMs);
  HideRemainingTimeCaptionWhenErasureIsOff();
  SetTypingLimit(auth::kPasswordEdit, auth::kPasswordUnits);
}

bool CAuthDlg::FindDrive() {
  const orsel::DiscoveryResult found = drive_ui::DiscoverDriveOrClose(*this);
  deviceCount = found.deviceCount;
  deviceHandle = found.handle;
  deviceStatus = found.status;
  return found.outcome == orsel::DiscoveryOutcome::kFound;
}

bool CAuthDlg::PassLockStateGate() {
  const char* refusal = LockStateRefusal(deviceStatus.LockState());
  if (refusal == nullptr) return true;
  CloseWithMessage(ui::FromUtf8(refusal));
  return false;
}

// Decided once: the caption stays when the period cannot be read now.
void CAuthDlg::HideRemainingTimeCaptionWhenErasureIsOff() {
  orsel::TimeStatus status;
  if (ORSEL_GetTimeStatus(deviceHandle, status.data(), orsel::TimeStatus::kSize, 0) != 0 &&
      status.ErasePeriodSeconds() == 0) {
    SetControlText(auth::kRemainingTimeCaption, wxString());
  }
}

void CAuthDlg::OnClockTick() {
  orsel::TimeStatus status;
  if (ORSEL_GetTimeStatus(deviceHandle, status.data(), orsel::TimeStatus::kSize, 0) == 0) return;

  const orsel::DeviceClockText clock = orsel::FormatDeviceClock(status, std::time(nullptr));
  // Ticks go on inside the failure box; both texts keep what they showed.
  clockFailureBox.OnConversion(this, clock.failure);
  if (clock.failure) return;
  SetControlText(auth::kDeviceTimeText, ui::FromUtf8(clock.text));

  if (status.ErasePeriodSeconds() == 0) return;
  SetControlText(auth::kRemainingTimeText,
                 ui::FromUtf8(status.Expired() ? kExpiredText : auth::FormatRemainingTime(status)));
}

void CAuthDlg::OnPasswordEditChange() {
  enteredPassword = ui::ToUtf16(ControlText(auth::kPasswordEdit));
  EnableControl(auth::kAuthenticateButton, !enteredPassword.empty());
}

void CAuthDlg::OnAuthenticateButton() {
  if (AuthenticateEnteredPassword()) {
    ShowMessage(ui::FromUtf8(kAuthenticatedText), ui::MessageButtons::Ok, ui::MessageIcon::Information);
    EndDialog(ui::IDOK);
    return;
  }
  if (IsWrongPassword(orsel::ReadErrorInfo(deviceHandle))) {
    // The dialog stays as it is for another attempt.
    ShowMessage(ui::FromUtf8(kWrongPasswordText), ui::MessageButtons::Ok, ui::MessageIcon::Error);
    ui::BlockingSleep(kWrongPasswordPause);
    return;
  }
  ReportAuthenticationFailure();
  EndDialog(ui::IDOK);
}

bool CAuthDlg::AuthenticateEnteredPassword() {
  // The key wipes itself as soon as the drive has seen it.
  const orsel::AuthKey key = orsel::DeriveAuthKey(enteredPassword);
  return ORSEL_Authenticate(deviceHandle, 0, key.data()) != 0;
}

// Only a fresh status tells a lost drive from any other failure.
void CAuthDlg::ReportAuthenticationFailure() {
  orsel::DeviceStatus status;
  if (ORSEL_GetDeviceStatus(deviceHandle, status.data(), orsel::DeviceStatus::kSize) != 0 &&
      status.LockState() == orsel::LockState::kDriveLost) {
    ShowMessage(ui::FromUtf8(kDriveLostText), ui::MessageButtons::Ok, ui::MessageIcon::Error);
    return;
  }
  // Read now, the error describes the status query when that failed, else
  // the authentication.
  drive_ui::ReportLastDeviceError(this, deviceHandle);
}

void CAuthDlg::OpenAboutBox() {
  CAboutDlg about(this);
  about.RunModal();
}
