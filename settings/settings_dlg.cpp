#include "settings/settings_dlg.h"

#include <wx/log.h>
#include <wx/snglinst.h>

#include "device/drive_discovery.h"
#include "device/time_status.h"
#include "drive_ui/device_error_report.h"
#include "drive_ui/drive_discovery_step.h"
#include "settings/about_dlg.h"
#include "settings/change_password_dlg.h"
#include "settings/lock_states.h"
#include "settings/set_password_dlg.h"
#include "settings/settings_resources.h"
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
  InstallAboutItem(AboutItemText(), [this] { OpenAboutBox(); });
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
  const orsel::DiscoveryResult found = drive_ui::DiscoverDriveOrClose(*this);
  deviceCount = found.deviceCount;
  deviceHandle = found.handle;
  deviceStatus = found.status;
  return found.outcome == orsel::DiscoveryOutcome::kFound;
}

bool CSettingsDlg::PassesLockStateGate() {
  switch (deviceStatus.LockState()) {
    case orsel::LockState::kLevel2Locked:
    case orsel::LockState::kLocked:
      CloseWithMessage(FromUtf8("パスワード認証して下さい。"));
      return false;
    case orsel::LockState::kDriveLost:
      ShowMessage(FromUtf8("Orselドライブが失われました。"));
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
  if (ORSEL_GetAreaInfos(deviceHandle, areaTable.data(), orsel::AreaTable::kSize) == 0) {
    ReportDeviceError();
    return false;
  }
  orsel::TimeStatus time;
  if (ORSEL_GetTimeStatus(deviceHandle, time.data(), orsel::TimeStatus::kSize, 0) == 0) {
    ReportDeviceError();
    return false;
  }
  // Only the clock tick remembers an invalid clock; this is the warning alone.
  if (time.ClockInvalid()) ShowMessage(FromUtf8("時刻が不正です。"));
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

void CSettingsDlg::ReportDeviceError() {
  drive_ui::ReportLastDeviceError(this, deviceHandle);
}

void CSettingsDlg::OpenAboutBox() {
  CAboutDlg about(this);
  about.RunModal();
}
