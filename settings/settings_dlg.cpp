#include "settings/settings_dlg.h"

#include <optional>

#include "device/device_clock.h"
#include "drive_ui/device_error_report.h"
#include "drive_ui/drive_discovery_step.h"
#include "settings/change_password_dlg.h"
#include "settings/rules/area_list.h"
#include "settings/rules/lock_state_rules.h"
#include "settings/rules/password_rules.h"
#include "settings/set_password_dlg.h"
#include "ui/about_dlg.h"
#include "ui/report_list.h"
#include "ui/translated.h"
#include "ui/utf16.h"

using namespace settings;
using ui::FromUtf8;

CSettingsDlg::CSettingsDlg(SettingsDlgEnvironment environment)
    : ui::TemplateDialog(nullptr, SettingsDialogTemplate()),
      applicationIcon_(ApplicationIcon()),
      environment_(std::move(environment)) {
  OnClick(kSetClockButton, &CSettingsDlg::OnSetClockButton);
  OnClick(kSetAreasButton, &CSettingsDlg::OnSetAreasButton);
  OnClick(kResetAreasButton, &CSettingsDlg::OnResetAreasButton);
  OnClick(kPasswordButton, &CSettingsDlg::OnPasswordButton);
  OnClick(kEraseBox, &CSettingsDlg::OnEraseBox);
  OnClick(kDaysRadio, &CSettingsDlg::OnDaysRadio);
  OnClick(kMinutesRadio, &CSettingsDlg::OnMinutesRadio);
  OnTextChange(kPeriodEdit, &CSettingsDlg::OnPeriodEditChange);
  OnClick(kOkButton, &CSettingsDlg::OnOkButton);
  OnTimer(&CSettingsDlg::OnClockTick);
}

CSettingsDlg::~CSettingsDlg() = default;

void CSettingsDlg::OnInitDialog() {
  InstallAboutItem(AboutItemText(),
                   [this] { ui::ShowAboutBox(this, AboutDialogTemplate(), applicationIcon_); });
  SetIcon(applicationIcon_);
  if (AnotherCopyRuns()) {
    // The running copy is left undisturbed, and this one says nothing.
    EndDialog(wxID_CANCEL);
    return;
  }
  if (!DiscoverDrive() || !PassesLockStateGate()) return;
  SetUpAreaList();
  // The clock tick fills them.
  SetControlText(kComputerClockText, wxString());
  SetControlText(kDriveClockText, wxString());
  for (int id : {kSetAreasButton, kPasswordButton, kEraseBox, kDaysRadio, kPeriodEdit})
    EnableControl(id, false);
  SetTypingLimit(kPeriodEdit, PeriodTypingLimit(EraseUnit::kDays));
  EnableControl(kMinutesRadio, false);
  // OK waits for its rule. Should the drive's tables not be read, the rule
  // never runs, and an OK left enabled would write an erase period of 0 that
  // the user never saw.
  EnableControl(kOkButton, false);
  if (!ReadAreaTableAndClock()) return;

  // The first entry alone tells an unconfigured drive, whatever the header says.
  if (form_.areaTable.FirstEntryUnallocated()) {
    EnableControl(kSetAreasButton);
    form_.initialMode = true;
  }
  SetControlText(kTotalCapacityText, FromUtf8(TotalCapacityText(form_.areaTable)));
  RefreshAreaList(form_.deviceStatus, true, false);
  StartRepeatingTimer(drive_ui::kClockTickMilliseconds);
}

bool CSettingsDlg::AnotherCopyRuns() {
  // Only another copy holding the lock matters; a lock that cannot be made
  // does not keep the program from the drive, and is not reported.
  instanceLock_.emplace(environment_.instanceLock.value_or(single_copy::DriveFolderLockKey()));
  return instanceLock_->State() == single_copy::InstanceLockState::kAnotherCopyRuns;
}

bool CSettingsDlg::DiscoverDrive() {
  const std::optional<drive_ui::FoundDrive> found = drive_ui::DiscoverDriveOrClose(*this);
  if (!found) return false;
  form_.deviceHandle = found->handle;
  form_.deviceStatus = found->status;
  return true;
}

bool CSettingsDlg::PassesLockStateGate() {
  const StartUpGate gate = LockStateGate(form_.deviceStatus.LockState());
  if (gate.closes) {
    CloseWithMessage(ui::Translated(gate.message));
    return false;
  }
  if (gate.message) ShowMessage(ui::Translated(gate.message));
  return true;
}

void CSettingsDlg::SetUpAreaList() {
  ui::ReportList* list = List(kAreaList);
  list->InsertColumn(ui::Translated("ディスク"), ui::ColumnAlign::kCentre, 70);
  list->InsertColumn(ui::Translated("タイプ"), ui::ColumnAlign::kLeft, 100);
  list->InsertColumn(ui::Translated("容量"), ui::ColumnAlign::kRight, 100);
}

bool CSettingsDlg::ReadAreaTableAndClock() {
  const orsel::Result<orsel::AreaTable> table = Device().ReadAreaTable();
  if (!Succeeded(table)) return false;
  form_.areaTable = *table;
  const orsel::Result<orsel::TimeStatus> time = Device().ReadTimeStatus();
  if (!Succeeded(time)) return false;
  // Only the clock tick remembers an invalid clock; this is the warning alone.
  if (time->ClockInvalid()) ShowMessage(ui::Translated(orsel::kClockInvalidText));
  return true;
}

void CSettingsDlg::OnPasswordButton() {
  if (form_.initialMode) {
    CSetPasswordDlg dialog(this, form_.password, form_.retryLimit);
    if (dialog.RunModal() == wxID_OK) {
      form_.passwordChanged = true;
      form_.password.Assign(dialog.password.View());
      form_.retryLimit = dialog.retryLimit;
    }
  } else {
    if (form_.level2PasswordSet) {
      ShowMessage(ui::Translated(kLevel2PasswordRefusalText));
      return;
    }
    CChangePasswordDlg dialog(this, form_.currentPassword, form_.password, form_.retryLimit);
    if (dialog.RunModal() == wxID_OK) {
      form_.passwordChanged = true;
      form_.currentPassword.Assign(dialog.currentPassword.View());
      form_.password.Assign(dialog.newPassword.View());
      form_.retryLimit = dialog.retryLimit;
    }
  }
  UpdateOkButton();
}

void CSettingsDlg::ReportDeviceError(const orsel::ErrorInfo& error) {
  drive_ui::ReportDeviceError(this, error);
}
