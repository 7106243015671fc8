/*
 * Opens the Settings dialog in stages and runs its password button. Opening takes the single-copy
 * lock first, then reads the drive through StartSettings, and only then fills the controls, so a
 * refused copy ends before it reads the drive. What was read lives in form_, which the button
 * handlers use and change. A stage that fails either ends the dialog or leaves it open with most
 * controls off.
 */
#include "settings/settings_dialog.h"

#include <optional>
#include <utility>

#include "device/device_clock.h"
#include "drive_ui/device_error_report.h"
#include "drive_ui/outcome_box.h"
#include "drive_ui/rules/program_command_line.h"
#include "settings/change_password_dialog.h"
#include "settings/rules/area_list.h"
#include "settings/rules/password_rules.h"
#include "settings/rules/settings_start.h"
#include "settings/rules/single_copy_refusal.h"
#include "settings/set_password_dialog.h"
#include "ui/about_dialog.h"
#include "ui/report_list.h"
#include "ui/translated.h"
#include "ui/utf16.h"

using namespace settings;
using ui::FromUtf8;

namespace {

// What the lock found wrong with the folder, in the refusal's terms.
FolderFault FolderFaultOf(single_copy::InstanceLockFault fault) {
  switch (fault) {
    case single_copy::InstanceLockFault::kFolderOpenToOthers:
      return FolderFault::kOpenToOthers;
    case single_copy::InstanceLockFault::kModesNotKept:
      return FolderFault::kModesNotKept;
    // Leaves the switch for the return below; with no default label, a compiler can warn when a
    // new fault is not handled here.
    case single_copy::InstanceLockFault::kNone:
      break;
  }
  return FolderFault::kNone;
}

}  // namespace

SettingsDialog::SettingsDialog(SettingsDialogEnvironment environment)
    : ui::TemplateDialog(nullptr, SettingsDialogTemplate()),
      applicationIcon_(ApplicationIcon()),
      environment_(std::move(environment)) {
  OnClick(kSetClockButton, &SettingsDialog::OnSetClockButton);
  OnClick(kSetAreasButton, &SettingsDialog::OnSetAreasButton);
  OnClick(kResetAreasButton, &SettingsDialog::OnResetAreasButton);
  OnClick(kPasswordButton, &SettingsDialog::OnPasswordButton);
  OnClick(kEraseBox, &SettingsDialog::OnEraseBox);
  OnClick(kDaysRadio, &SettingsDialog::OnDaysRadio);
  OnClick(kMinutesRadio, &SettingsDialog::OnMinutesRadio);
  OnTextChange(kPeriodEdit, &SettingsDialog::OnPeriodEditChange);
  OnClick(kOkButton, &SettingsDialog::OnOkButton);
  OnTimer(&SettingsDialog::OnClockTick);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::OnInitDialog() {
  InstallAboutItem(AboutItemText(),
                   [this] { ui::ShowAboutBox(this, AboutDialogTemplate(), applicationIcon_); });
  SetIcon(applicationIcon_);
  // Kept in a member so that the lock lasts as long as the dialog. Three results are told apart:
  // no value means another copy runs, kNotHeld means the lock could not be taken, and anything
  // else goes on.
  instanceLock_ = single_copy::LockOutOtherCopies(environment_.instanceLock);
  if (!instanceLock_) {
    // Another running copy is left undisturbed, and this one says nothing.
    EndDialog(wxID_CANCEL);
    return;
  }
  if (instanceLock_->State() == single_copy::InstanceLockState::kNotHeld) {
    // Without the lock a second copy could write the drive beside this one.
    ShowMessage(FromUtf8(SingleCopyRefusal(instanceLock_->Folder(), instanceLock_->Error(),
                                           FolderFaultOf(instanceLock_->Fault()))),
                ui::MessageButtons::kOk, ui::MessageIcon::kError);
    // Set before EndDialog, since the program reads the status once the dialog has ended.
    exitStatus_ = orsel::ExitStatus::kRefused;
    EndDialog(wxID_CANCEL);
    return;
  }
  // Start-up calls back for each notice and reads on only after its box is answered, so a change
  // made on the drive meanwhile is still picked up.
  SettingsStart start = StartSettings(environment_.drive, [this](const orsel::Notice& notice) {
    ShowMessage(FromUtf8(notice.text), ui::MessageButtons::kOk, drive_ui::IconOf(notice.kind));
  });
  // True when no drive was settled on or the drive still waits for its password; a
  // half-initialised start does not end here.
  if (start.Ends()) {
    exitStatus_ = drive_ui::ExitStatusOf(start.discovery);
    EndDialog(wxID_CANCEL);
    return;
  }
  // Moved in before the half-initialised return below, because the clock and reset buttons need
  // the form's handle even then. Only the form is moved from, so start.reach can still be read.
  form_ = std::move(start.form);
  SetUpAreaList();
  // The clock tick fills them.
  SetControlText(kComputerClockText, wxString());
  SetControlText(kDriveClockText, wxString());
  // Everything that depends on the drive's tables starts disabled, and later steps enable what
  // applies. The set-clock and reset buttons are not in the list.
  for (int id : {kSetAreasButton, kPasswordButton, kEraseBox, kDaysRadio, kPeriodEdit})
    EnableControl(id, false);
  SetTypingLimit(kPeriodEdit, PeriodTypingLimit(EraseUnit::kDays));
  EnableControl(kMinutesRadio, false);
  // OK waits for its rule. Should the drive's tables not be read, the rule
  // never runs, and an OK left enabled would write an erase period of 0 that
  // the user never saw.
  EnableControl(kOkButton, false);
  // The clock timer has not been started at this point, so both clock texts stay blank in this
  // state.
  if (start.reach == StartReach::kHalfInitialised) return;

  // Areas can be planned only on an unconfigured drive; on a configured one the button stays off.
  if (form_.InitialMode()) EnableControl(kSetAreasButton);
  SetControlText(kTotalCapacityText, FromUtf8(TotalCapacityText(form_.Areas())));
  ListAreas();
  ShowListedControls(ListedLayout::kAsRead);
  // Started last, once the form and the list are filled.
  StartRepeatingTimer(drive_ui::kClockTickMilliseconds);
}

void SettingsDialog::SetUpAreaList() {
  ui::ReportList* list = List(kAreaList);
  list->InsertColumn(ui::Translated("ディスク"), ui::ColumnAlign::kCentre, 70);
  list->InsertColumn(ui::Translated("タイプ"), ui::ColumnAlign::kLeft, 100);
  list->InsertColumn(ui::Translated("容量"), ui::ColumnAlign::kRight, 100);
}

void SettingsDialog::OnPasswordButton() {
  // An unconfigured drive gets a first password, while a configured one has its password changed,
  // which also asks for the current one. Both dialogs start from what the form holds, and the form
  // takes the new values only on OK, so Cancel keeps the earlier choice.
  if (form_.InitialMode()) {
    SetPasswordDialog dialog(this, form_.Password(), form_.RetryLimit());
    if (dialog.RunModal() == wxID_OK) form_.PasswordChosen(std::move(dialog.password), dialog.retryLimit);
  } else {
    if (form_.Level2PasswordSet()) {
      ShowMessage(ui::Translated(kLevel2PasswordRefusalText));
      return;
    }
    ChangePasswordDialog dialog(this, form_.CurrentPassword(), form_.Password(), form_.RetryLimit());
    if (dialog.RunModal() == wxID_OK)
      form_.PasswordChangeChosen(std::move(dialog.currentPassword), std::move(dialog.newPassword),
                                 dialog.retryLimit);
  }
  // The password and the retry limit may have changed, so OK is judged again; after Cancel the
  // form is as it was.
  UpdateOkButton();
}

void SettingsDialog::ReportDeviceError(const orsel::ErrorInfo& error) {
  drive_ui::ReportDeviceError(this, error);
}
