// The state of the main dialog of Settings, free of any window: what
// start-up read from the drive, the mode, what the user chose, and the rules
// of the OK button and the erase period over them. The ticked states of the
// erase box and the unit buttons stay in the controls; the rules that need
// them take them as arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "device/area_table.h"
#include "device/device_status.h"
#include "device/secret_text.h"
#include "orselctrl.h"
#include "settings/rules/erase_period_form.h"

namespace settings {

struct SettingsForm {
  ORSEL_HANDLE deviceHandle = 0;
  orsel::DeviceStatus deviceStatus{};   // read once, at start-up
  orsel::AreaTable areaTable{};         // as read, then as planned
  bool initialMode = false;             // the drive was unconfigured at start-up
  bool hasProtectedArea = false;        // never cleared once a list showed one
  bool deviceHasProtectedArea = false;  // listed while taking the drive's own state
  bool level2PasswordSet = false;
  bool eraseSettingsChanged = false;
  bool passwordChanged = false;
  bool areasPlanned = false;
  bool clockInvalid = false;     // seen by a clock tick; never cleared
  orsel::SecretText password{};  // the new password
  orsel::SecretText currentPassword{};
  uint8_t retryLimit = 0;
  int32_t eraseDays = 0;
  int32_t eraseMinutes = 0;
  // The drive's period to the second, known only after a successful read,
  // and whether the user has touched the erase controls since they last
  // showed it.
  std::optional<uint32_t> drivePeriod{};
  bool eraseControlsTouched = false;

  // The drive start-up found, with its status.
  void TakeDrive(ORSEL_HANDLE handle, const orsel::DeviceStatus& status);
  // The drive's table as read. The first entry alone tells an unconfigured
  // drive, whatever the header says: the form is then in initial mode.
  void TakeAreaTable(const orsel::AreaTable& table);
  // The listed areas, as the area list shows them: a protected type counts
  // whether or not the entry is allocated. Taking the drive's own state, a
  // listed protected area also brings the status's level-2 password bit,
  // unless the drive is lost.
  void TakeListedAreas(bool withDeviceState);
  // The drive's own period, as read (0: erasure off), into the form: what the
  // controls show, in one unit, the other one cleared; nothing for 0, which
  // leaves the form as it is.
  std::optional<ShownPeriod> TakeDrivePeriod(uint32_t seconds);
  // The drive's period could not be read: the form shows it as off, and it
  // is not known.
  void DrivePeriodUnread();
  // The password and the period are for a drive that lists a protected area
  // and has not lost it.
  bool PasswordAndEraseAvailable() const;
  // No protected area, or a lost drive: neither password nor period.
  void MakeEraseUnavailable();

  // The handlers of the erase controls.
  void EraseBoxClicked();
  void UnitChosen(EraseUnit unit);
  // `tickedUnit` is the unit whose button is ticked (minutes when the days
  // button is not); `typed` tells the user's typing from text the program set.
  void PeriodTextChanged(std::u16string_view text, EraseUnit tickedUnit, bool typed);

  // OK by the rule of the dialog's mode.
  bool OkAllowed(bool eraseBoxTicked) const;
  // The periods OK writes (erase_period_form.h). Untouched controls keep
  // the drive's period: a change writes it back to the second, or nothing
  // when it could not be read; the initial setup writes it whenever the box
  // shows it, and 0 with the box unticked, as after a failed read.
  uint32_t InitialErasePeriod(bool eraseBoxTicked) const;
  std::optional<uint32_t> ChangedErasePeriod(bool eraseBoxTicked) const;

 private:
  EraseForm Erase(bool eraseBoxTicked) const;
};

}  // namespace settings
