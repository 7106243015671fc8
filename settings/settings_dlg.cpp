#include "settings/settings_dlg.h"

#include <wx/log.h>
#include <wx/snglinst.h>

#include "device/device_clock.h"
#include "device/device_link.h"
#include "device/time_status.h"
#include "drive_ui/device_error_report.h"
#include "drive_ui/drive_discovery_step.h"
#include "settings/change_password_dlg.h"
#include "settings/lock_states.h"
#include "settings/set_password_dlg.h"
#include "settings/settings_resources.h"
#include "ui/about_dlg.h"
#include "ui/report_list.h"
#include "ui/utf16.h"

using namespace settings;
using ui::FromUtf8;

CSettingsDlg::CSettingsDlg(SettingsDlgEnvironment environment)
    : ui::TemplateDialog(nullptr, SettingsDialogTemplate()),
      applicationIcon(ApplicationIcon()),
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
                   [this] { ui::ShowAboutBox(this, AboutDialogTemplate(), applicationIcon); });
  SetIcon(applicationIcon);
  if (AnotherCopyRuns()) {
    // The running copy is left undisturbed, and this one says nothing.
    EndDialog(ui::IDCANCEL);
    return;
  }
  if (!DiscoverDrive() || !PassesLockStateGate()) return;
  SetUpAreaList();
  // The clock tick fills them.
  SetControlText(kComputerClockText, wxString());
  SetControlText(kDriveClockText, wxString());
  for (int id : {kSetAreasButton, kPasswordButton, kEraseBox, kDaysRadio, kPeriodEdit})
    EnableControl(id, false);
  SetTypingLimit(kPeriodEdit, 4);
  EnableControl(kMinutesRadio, false);
  // OK waits for its rule. Should the drive's tables not be read, the rule
  // never runs, and an OK left enabled would write an erase period of 0 that
  // the user never saw.
  EnableControl(kOkButton, false);
  if (!ReadAreaTableAndClock()) return;

  totalSectors = areaTable.TotalSectors();
  // The first entry alone tells an unconfigured drive, whatever the header says.
  if (areaTable.FirstEntryUnallocated()) {
    EnableControl(kSetAreasButton);
    initialMode = true;
  }
  SetControlText(kTotalCapacityText, wxString::Format(FromUtf8("合計容量 %uMB"), areaTable.TotalMegabytes()));
  RefreshAreaList(deviceStatus, true, false);
  StartRepeatingTimer(1000);
}

bool CSettingsDlg::AnotherCopyRuns() {
  // Only another copy holding the lock matters; a lock that cannot be made
  // does not keep the program from the drive, and is not reported.
  wxLogNull quiet;
  instanceLock_ = std::make_unique<wxSingleInstanceChecker>();
  instanceLock_->Create(environment_.instanceLockName, environment_.instanceLockDirectory);
  return instanceLock_->IsAnotherRunning();
}

bool CSettingsDlg::DiscoverDrive() {
  const std::optional<drive_ui::FoundDrive> found = drive_ui::DiscoverDriveOrClose(*this);
  if (!found) return false;
  deviceHandle = found->handle;
  deviceStatus = found->status;
  return true;
}

bool CSettingsDlg::PassesLockStateGate() {
  switch (deviceStatus.LockState()) {
    case orsel::LockState::kLevel2Locked:
    case orsel::LockState::kLocked:
      CloseWithMessage(FromUtf8("パスワード認証して下さい。"));
      return false;
    case orsel::LockState::kDriveLost:
      ShowMessage(FromUtf8(orsel::kDriveLostText));
      return true;
    default:
      return true;
  }
}

void CSettingsDlg::SetUpAreaList() {
  ui::ReportList* list = List(kAreaList);
  list->InsertColumn(FromUtf8("ディスク"), ui::ColumnAlign::Centre, 70);
  list->InsertColumn(FromUtf8("タイプ"), ui::ColumnAlign::Left, 100);
  list->InsertColumn(FromUtf8("容量"), ui::ColumnAlign::Right, 100);
}

bool CSettingsDlg::ReadAreaTableAndClock() {
  const orsel::Result<orsel::AreaTable> table = Device().ReadAreaTable();
  if (!Succeeded(table)) return false;
  areaTable = *table;
  const orsel::Result<orsel::TimeStatus> time = Device().ReadTimeStatus();
  if (!Succeeded(time)) return false;
  // Only the clock tick remembers an invalid clock; this is the warning alone.
  if (time->ClockInvalid()) ShowMessage(FromUtf8(orsel::kClockInvalidText));
  return true;
}

void CSettingsDlg::OnPasswordButton() {
  if (initialMode) {
    CSetPasswordDlg dialog(this, password, retryLimit);
    if (dialog.RunModal() == ui::IDOK) {
      passwordChanged = true;
      password = dialog.password;
      retryLimit = dialog.retryLimit;
    }
  } else {
    if (level2PasswordSet) {
      ShowMessage(FromUtf8("L2パスワードが設定されている為、このツールではパスワード変更できません。"));
      return;
    }
    CChangePasswordDlg dialog(this, currentPassword, password, retryLimit);
    if (dialog.RunModal() == ui::IDOK) {
      passwordChanged = true;
      currentPassword = dialog.currentPassword;
      password = dialog.newPassword;
      retryLimit = dialog.retryLimit;
    }
  }
  UpdateOkButton();
}

void CSettingsDlg::ReportDeviceError(const orsel::ErrorInfo& error) {
  drive_ui::ReportDeviceError(this, error);
}
