// The state of the main dialog of Settings, free of any window: what
// start-up read from the drive, the mode, what the user chose, and the rules
// of the OK button and the erase period over them. The state changes only
// through handlers named for what happened, so that its rules hold. It holds
// the erase controls too (box, unit, the edit's text): a window shows them as
// the form has them, and a terminal reaches them by the same handlers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/area_table.h"
#include "device/device_status.h"
#include "device/secret_text.h"
#include "orselctrl.h"
#include "settings/rules/erase_period_form.h"

namespace settings {

// What a listing of the areas takes from the drive: the table alone, or the
// drive's own state with it (its protected area, level-2 bit and period).
enum class ListedWith { kTableOnly, kDeviceState };

// Whether the listed table is the one read or a planned layout.
enum class ListedLayout { kAsRead, kPlanned };

// A period as a front end without the controls states it: a count of a unit
// of theirs, checked by their rules as if typed.
struct ChosenPeriod {
  EraseUnit unit = EraseUnit::kDays;
  uint32_t count = 0;
};

class SettingsForm {
 public:
  // The drive start-up found, with its status, read once.
  ORSEL_HANDLE Handle() const { return deviceHandle_; }
  const orsel::DeviceStatus& Status() const { return deviceStatus_; }
  // As read, then as planned.
  const orsel::AreaTable& Areas() const { return areaTable_; }
  // The drive was unconfigured at start-up; planning leaves it so.
  bool InitialMode() const { return initialMode_; }
  // A list has shown a protected area, whether or not the drive holds it.
  bool HasProtectedArea() const { return hasProtectedArea_; }
  // A list taken with the drive's own state showed a protected area.
  bool DeviceHasProtectedArea() const { return deviceHasProtectedArea_; }
  bool Level2PasswordSet() const { return level2PasswordSet_; }
  bool Planned() const { return areasPlanned_; }
  bool PasswordChanged() const { return passwordChanged_; }
  // A clock tick has seen the drive's clock invalid.
  bool ClockInvalid() const { return clockInvalid_; }
  // The new password, and the current one a change is made with.
  const orsel::SecretText& Password() const { return password_; }
  const orsel::SecretText& CurrentPassword() const { return currentPassword_; }
  uint8_t RetryLimit() const { return retryLimit_; }
  // The drive's period to the second, known only after a successful read.
  std::optional<uint32_t> DrivePeriod() const { return drivePeriod_; }

  void TakeDrive(ORSEL_HANDLE handle, const orsel::DeviceStatus& status);
  // The drive's table as read. The first entry alone tells an unconfigured
  // drive, whatever the header says: the form is then in initial mode.
  void TakeAreaTable(const orsel::AreaTable& table);
  // The user planned the layout into a copy of the table.
  void AreasPlanned(const orsel::AreaTable& planned);
  // The listed areas, as the area list shows them: a protected type counts
  // whether or not the entry is allocated. Taking the drive's own state, a
  // listed protected area also brings the status's level-2 password bit,
  // unless the drive is lost.
  void TakeListedAreas(ListedWith listed);
  // A planned layout was listed: the box goes unticked, the unit, text and
  // values stay.
  void PlannedLayoutListed();
  // The areas were listed: what the list shows decides the erase state. With
  // neither password nor period available they are made unavailable; else a
  // planned layout unticks the box. A listing with the drive's own state then
  // wants the drive's period read afresh (settings_actions.h).
  void AreasListed(ListedWith listed, ListedLayout layout);
  // The drive's own period, as read (0: erasure off), into the form: the box
  // ticked, the unit shown ticked, its value as text, the other unit cleared;
  // nothing for 0, which leaves the controls as they are.
  void TakeDrivePeriod(uint32_t seconds);
  // The drive's period could not be read: the form shows it as off, and it
  // is not known.
  void DrivePeriodUnread();
  // The password and the period are for a drive that lists a protected area
  // and has not lost it.
  bool PasswordAndEraseAvailable() const;
  // No protected area, or a lost drive: neither password nor period, and no
  // password change left to write. The emptied edit counts as a change.
  void MakeEraseUnavailable();

  // The user confirmed the set-password dialog (initial mode) or the
  // change-password dialog.
  void PasswordChosen(orsel::SecretText password, uint8_t retryLimit);
  void PasswordChangeChosen(orsel::SecretText currentPassword, orsel::SecretText newPassword,
                            uint8_t retryLimit);

  // A tick read the drive's time status; an invalid clock stays known, since
  // setting the clock is then a repair, whatever later ticks say.
  void ClockTickSaw(bool clockInvalid);

  // The erase controls as they are shown. No unit is ticked while the box
  // is unticked, except after a planned layout unticked it.
  bool EraseBoxTicked() const { return eraseBoxTicked_; }
  std::optional<EraseUnit> TickedUnit() const { return tickedUnit_; }
  const std::u16string& PeriodText() const { return periodText_; }
  // The unit buttons and the edit can be used.
  bool PeriodControlsEnabled() const { return PasswordAndEraseAvailable() && eraseBoxTicked_; }

  // What the user did to the erase controls. Clicking the box toggles it:
  // ticked, it starts in days with an empty value; unticked, no unit. A
  // chosen unit, even the one ticked, starts empty. Typed text goes to the
  // ticked unit, minutes when days are not ticked.
  void EraseBoxClicked();
  void UnitChosen(EraseUnit unit);
  void PeriodTyped(std::u16string_view text);
  // What a front end without clicks states instead: the period the user
  // chose, or erasure off (none). The controls end as the clicks and typing
  // for it would leave them; off counts as touched, whatever the box showed,
  // so that OK writes it, the drive's period known or not.
  void ChooseErasePeriod(std::optional<ChosenPeriod> period);

  // Erasure off, or a period within its unit's range.
  bool PeriodValid() const;
  // OK by the rule of the dialog's mode.
  bool OkAllowed() const;
  // The periods OK writes (erase_period_form.h). Untouched controls keep
  // the drive's period: a change writes it back to the second, or nothing
  // when it could not be read; the initial setup writes it whenever the box
  // shows it, and 0 with the box unticked, as after a failed read.
  uint32_t InitialErasePeriod() const;
  std::optional<uint32_t> ChangedErasePeriod() const;

 private:
  // The program sets the edit's text: it counts as a change, as typing does,
  // without touching the controls.
  void SetPeriodText(std::u16string text);
  EraseForm ShownErase() const;

  ORSEL_HANDLE deviceHandle_ = 0;
  orsel::DeviceStatus deviceStatus_{};
  orsel::AreaTable areaTable_{};
  bool initialMode_ = false;
  bool hasProtectedArea_ = false;
  bool deviceHasProtectedArea_ = false;
  bool level2PasswordSet_ = false;
  bool eraseSettingsChanged_ = false;
  bool passwordChanged_ = false;
  bool areasPlanned_ = false;
  bool clockInvalid_ = false;
  orsel::SecretText password_{};
  orsel::SecretText currentPassword_{};
  uint8_t retryLimit_ = 0;
  bool eraseBoxTicked_ = false;
  std::optional<EraseUnit> tickedUnit_{};
  std::u16string periodText_{};
  int32_t eraseDays_ = 0;
  int32_t eraseMinutes_ = 0;
  std::optional<uint32_t> drivePeriod_{};
  // The user has touched the erase controls since they last showed the
  // drive's period.
  bool eraseControlsTouched_ = false;
};

}  // namespace settings
