// The main dialog of Settings: finds the one drive, shows its capacity, areas
// and clocks, and lets the user plan the layout of an unconfigured drive, set
// or change its password and automatic-erasure period, set its clock and
// reset its areas. Its state is a SettingsForm of its own.
#pragma once

#include <wx/icon.h>
#include <wx/string.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>

#include "base/exit_status.h"
#include "device/device_link.h"
#include "device/device_status.h"
#include "device/sequence_outcome.h"
#include "drive_ui/drive_clock.h"
#include "settings/rules/settings_form.h"
#include "settings/settings_resources.h"
#include "single_copy/instance_lock.h"
#include "ui/template_dialog.h"

// What the dialog takes from its surroundings; tests put their own in.
struct SettingsDialogEnvironment {
  // The lock that keeps a second copy away from the drive; empty: the one of
  // the drive folder this process works on.
  std::optional<single_copy::InstanceLockKey> instanceLock;
  std::function<std::time_t()> now = [] { return std::time(nullptr); };
  // The drive's index in the library's listing; none, the one attached drive.
  std::optional<uint32_t> drive;
};

class SettingsDialog : public ui::TemplateDialog {
 public:
  explicit SettingsDialog(SettingsDialogEnvironment environment = {});
  ~SettingsDialog() override;

  // The program's, once the dialog has ended.
  orsel::ExitStatus ExitStatus() const { return exitStatus_; }

 protected:
  void OnInitDialog() override;

 private:
  void SetUpAreaList();

  // Area list and form state.
  void ListAreas();
  // The password button and the erase controls after the list changed.
  void ShowListedControls(settings::ListedLayout layout);
  // The erase controls as the form holds them, then OK by its rule.
  void ShowEraseControls();
  void UpdateOkButton();
  void SetPeriodText(const wxString& text);
  void OnEraseBox();
  void OnDaysRadio();
  void OnMinutesRadio();
  void OnPeriodEditChange();

  // Area planning and reset.
  void OnSetAreasButton();
  void OnResetAreasButton();

  // Password.
  void OnPasswordButton();

  // Applying.
  void OnOkButton();

  // Clocks.
  void OnClockTick();
  void OnSetClockButton();

  orsel::DeviceLink Device() const { return orsel::DeviceLink(form_.Handle()); }
  void ReportDeviceError(const orsel::ErrorInfo& error);

  settings::SettingsForm form_;
  wxIcon applicationIcon_;
  SettingsDialogEnvironment environment_;
  orsel::ExitStatus exitStatus_ = orsel::ExitStatus::kDone;
  std::optional<single_copy::InstanceLock> instanceLock_;
  drive_ui::DriveClockDisplay driveClock_{settings::kDriveClockText};
  // Tells the edit's change notices raised by the program, which only shows
  // the form, from the user's.
  bool settingPeriodText_ = false;
};
