// The main dialog of Settings: finds the one drive, shows its capacity, areas
// and clocks, and lets the user plan the layout of an unconfigured drive, set
// or change its password and automatic-erasure period, set its clock and
// reset its areas. It owns every piece of the program's state.
#pragma once

#include <wx/icon.h>
#include <wx/string.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

#include "device/area_table.h"
#include "device/device_link.h"
#include "device/device_status.h"
#include "drive_ui/drive_clock.h"
#include "orselctrl.h"
#include "settings/erase_period_form.h"
#include "settings/settings_resources.h"
#include "ui/template_dialog.h"

class wxSingleInstanceChecker;

// What the dialog takes from its surroundings; tests put their own in.
struct SettingsDlgEnvironment {
  // The per-user lock that keeps a second copy away from the drive.
  wxString instanceLockName = "HalvernOrselWindowsApplication";
  wxString instanceLockDirectory;  // empty: the user's home
  std::function<std::time_t()> now = [] { return std::time(nullptr); };
};

class CSettingsDlg : public ui::TemplateDialog {
 public:
  explicit CSettingsDlg(SettingsDlgEnvironment environment = {});
  ~CSettingsDlg() override;

  // The state the handlers share, as start-up and the user leave it.
  wxIcon applicationIcon;
  ORSEL_HANDLE deviceHandle = 0;
  orsel::DeviceStatus deviceStatus;  // read once, at start-up
  uint64_t totalSectors = 0;
  orsel::AreaTable areaTable;  // as read, then as planned
  bool initialMode = false;    // the drive was unconfigured at start-up
  bool hasProtectedArea = false;
  bool deviceHasProtectedArea = false;  // listed while taking the drive's own state
  bool level2PasswordSet = false;
  bool eraseSettingsChanged = false;
  bool passwordChanged = false;
  bool areasPlanned = false;
  bool clockInvalid = false;  // seen by a clock tick; never cleared
  wxString password;          // the new password
  wxString currentPassword;
  uint8_t retryLimit = 0;
  int32_t eraseDays = 0;
  int32_t eraseMinutes = 0;

 protected:
  void OnInitDialog() override;

 private:
  // Start-up.
  bool AnotherCopyRuns();
  bool DiscoverDrive();
  bool PassesLockStateGate();
  void SetUpAreaList();
  bool ReadAreaTableAndClock();

  // Area list and form state.
  void RefreshAreaList(const orsel::DeviceStatus& status, bool withDeviceState, bool planned);
  void ListAreas(bool withDeviceState);
  void ShowDriveErasePeriod();
  void MakeEraseControlsUnavailable();
  void UpdateOkButton();
  void UpdateOkInitialMode();
  void UpdateOkChangeMode();
  settings::EraseForm Form() const;
  void SetPeriodText(const wxString& text);
  void OnEraseBox();
  void OnDaysRadio();
  void OnMinutesRadio();
  void OnPeriodEditChange();

  // Area planning and reset.
  void OnSetAreasButton();
  void OnResetAreasButton();
  void ResetAfterSecurityRefusal();

  // Password.
  void OnPasswordButton();

  // Applying.
  void OnOkButton();
  bool ApplyInitialSetup();
  bool ApplyChanges();
  bool ChangePassword();

  // Clocks.
  void OnClockTick();
  void OnSetClockButton();

  orsel::DeviceLink Device() const { return orsel::DeviceLink(deviceHandle); }
  // True when the operation succeeded; else its error has been reported.
  template <class Value>
  bool Succeeded(const orsel::Result<Value>& result) {
    if (!result) ReportDeviceError(result.Error());
    return static_cast<bool>(result);
  }
  void ReportDeviceError(const orsel::ErrorInfo& error);

  SettingsDlgEnvironment environment_;
  std::unique_ptr<wxSingleInstanceChecker> instanceLock_;
  drive_ui::DriveClockDisplay driveClock_{settings::kDriveClockText};
  // Tells the edit's change notices raised by the program from the user's.
  bool settingPeriodText_ = false;
  bool eraseControlsTouchedByUser_ = false;
  // The drive's period in seconds as start-up filled it into the form.
  std::optional<uint32_t> drivePeriodShown_;
};
