/*
 * Takes the main dialog from start-up to the end of an authentication. OnInitDialog finds the
 * drive and then tests its lock state; if either step ends the dialog, the timer and the rest of
 * the set-up are skipped. From then on timer ticks refresh the two time texts, edit changes keep
 * enteredPassword_ and the button in step, and a click passes the password to auth::Authenticate.
 * Device() builds a link from deviceHandle_ at each use, so FindDrive has to store the handle
 * before anything talks to the drive.
 */
#include "auth/auth_dialog.h"

#include <ctime>
#include <optional>

#include "auth/auth_resources.h"
#include "auth/rules/authentication.h"
#include "auth/rules/lock_state_gate.h"
#include "auth/rules/remaining_time.h"
#include "device/auth_key.h"
#include "device/time_status.h"
#include "drive_ui/drive_discovery_step.h"
#include "drive_ui/outcome_box.h"
#include "drive_ui/rules/program_command_line.h"
#include "drive_ui/secret_edit.h"
#include "ui/about_dialog.h"
#include "ui/translated.h"
#include "ui/utf16.h"

AuthDialog::AuthDialog(std::optional<uint32_t> drive)
    : ui::TemplateDialog(nullptr, auth::AuthDialogTemplate()),
      applicationIcon_(auth::ApplicationIcon()),
      drive_(drive),
      driveClock_(auth::kDeviceTimeText) {
  OnTextChange(auth::kPasswordEdit, &AuthDialog::OnPasswordEditChange);
  OnClick(auth::kAuthenticateButton, &AuthDialog::OnAuthenticateButton);
  OnTimer(&AuthDialog::OnClockTick);
}

void AuthDialog::OnInitDialog() {
  InstallAboutItem(auth::AboutItemText(),
                   [this] { ui::ShowAboutBox(this, auth::AboutDialogTemplate(), applicationIcon_); });
  SetIcon(applicationIcon_);
  SetControlText(auth::kDeviceTimeText, wxString());
  SetControlText(auth::kRemainingTimeText, wxString());
  // Stays disabled until OnPasswordEditChange sees some text.
  EnableControl(auth::kAuthenticateButton, false);

  // The order matters: the gate reads deviceStatus_, which FindDrive fills, and || skips the gate
  // when no drive was found.
  if (!FindDrive() || !PassLockStateGate()) return;

  StartRepeatingTimer(drive_ui::kClockTickMilliseconds);
  HideRemainingTimeCaptionWhenErasureIsOff();
  SetTypingLimit(auth::kPasswordEdit, orsel::kMaxPasswordUnits);
}

bool AuthDialog::FindDrive() {
  const orsel::DiscoveryResult found = drive_ui::DiscoverDriveOrClose(*this, drive_);
  // Set before the test below, so a failed discovery also leaves its exit status behind.
  exitStatus_ = drive_ui::ExitStatusOf(found.outcome);
  if (found.outcome != orsel::DiscoveryOutcome::kFound) return false;
  deviceHandle_ = found.handle;
  deviceStatus_ = found.status;
  return true;
}

bool AuthDialog::PassLockStateGate() {
  const std::optional<orsel::SourceText> refusal = auth::LockStateRefusal(deviceStatus_.LockState());
  if (!refusal) return true;
  CloseWithMessage(ui::Translated(*refusal));
  return false;
}

// Decided once: the caption stays when the period cannot be read now.
void AuthDialog::HideRemainingTimeCaptionWhenErasureIsOff() {
  const std::optional<orsel::TimeStatus> status = Device().ReadTimeStatusQuietly();
  if (status && status->ErasePeriodSeconds() == 0) SetControlText(auth::kRemainingTimeCaption, wxString());
}

void AuthDialog::OnClockTick() {
  const std::optional<orsel::TimeStatus> status = driveClock_.Tick(*this, Device(), std::time(nullptr));
  if (!status) return;
  if (const std::optional<std::string> remaining = auth::RemainingTimeText(*status))
    SetControlText(auth::kRemainingTimeText, ui::FromUtf8(*remaining));
}

void AuthDialog::OnPasswordEditChange() {
  drive_ui::TakeSecretFromEdit(*this, auth::kPasswordEdit, enteredPassword_);
  EnableControl(auth::kAuthenticateButton, !enteredPassword_.IsEmpty());
}

void AuthDialog::OnAuthenticateButton() {
  // A wrong password leaves the dialog as it is for another attempt.
  const orsel::SequenceOutcome outcome = auth::Authenticate(Device(), enteredPassword_);
  // The closing rule depends on the outcome, but the result code passed is wxID_OK for every one.
  drive_ui::ConcludeSequence(*this, outcome, auth::ClosingAfterAuthentication(outcome), wxID_OK);
}
