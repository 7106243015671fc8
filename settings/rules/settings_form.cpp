/*
 * Holds the drive's state and the user's choices, and answers from them whether OK is allowed and
 * which period to write. TakeDrive and TakeAreaTable must come before a listing, which reads the
 * lock state and the table. Listings raise the protected-area flags that make the password and
 * erase controls available. Period text goes through SetPeriodText, which stores its number under
 * the ticked unit, so tickedUnit_ must be set first. The answers hand a snapshot of the erase
 * members to the free rule functions.
 */
#include "settings/rules/settings_form.h"

#include <string>
#include <utility>

#include "settings/rules/area_list.h"
#include "settings/rules/text_to_integer.h"

namespace settings {

void SettingsForm::TakeDrive(ORSEL_HANDLE handle, const orsel::DeviceStatus& status) {
  deviceHandle_ = handle;
  deviceStatus_ = status;
}

void SettingsForm::TakeAreaTable(const orsel::AreaTable& table) {
  areaTable_ = table;
  // The mode is only switched on here; a later table with an allocated first entry does not switch
  // it off.
  if (table.FirstEntryUnallocated()) initialMode_ = true;
}

void SettingsForm::AreasPlanned(const orsel::AreaTable& planned) {
  areaTable_ = planned;
  areasPlanned_ = true;
}

// The flags are only raised, so listing a table without a protected area leaves earlier findings
// in place.
void SettingsForm::TakeListedAreas(ListedWith listed) {
  const bool withDeviceState = listed == ListedWith::kDeviceState;
  if (ListsProtectedArea(areaTable_)) {
    hasProtectedArea_ = true;
    if (withDeviceState) deviceHasProtectedArea_ = true;
  }
  // Must follow the block above, because availability depends on hasProtectedArea_.
  if (withDeviceState && deviceHasProtectedArea_ && PasswordAndEraseAvailable())
    level2PasswordSet_ = deviceStatus_.Level2PasswordSet();
}

void SettingsForm::PlannedLayoutListed() {
  // Only the box is cleared. Numbers typed earlier stay, which is why the period rules test the
  // box first.
  if (PasswordAndEraseAvailable()) eraseBoxTicked_ = false;
}

void SettingsForm::AreasListed(ListedWith listed, ListedLayout layout) {
  TakeListedAreas(listed);
  if (!PasswordAndEraseAvailable()) {
    MakeEraseUnavailable();
    return;
  }
  if (layout == ListedLayout::kPlanned) PlannedLayoutListed();
}

// For 5400 seconds the unit becomes minutes, eraseDays_ is zeroed and the text "90" sets
// eraseMinutes_ to 90. The exact seconds stay in drivePeriod_ for writing back.
void SettingsForm::TakeDrivePeriod(uint32_t seconds) {
  drivePeriod_ = seconds;
  const std::optional<ShownPeriod> shown = ShowDrivePeriod(seconds);
  if (!shown) return;
  eraseBoxTicked_ = true;
  tickedUnit_ = shown->unit;
  // A value left in the unit not shown would be written in its place.
  (shown->unit == EraseUnit::kDays ? eraseMinutes_ : eraseDays_) = 0;
  const std::string digits = std::to_string(shown->value);
  SetPeriodText(std::u16string(digits.begin(), digits.end()));
  // Marks the controls as showing the drive's own value, so the exact period is written instead of
  // the rounded one.
  eraseControlsTouched_ = false;
}

void SettingsForm::DrivePeriodUnread() {
  drivePeriod_.reset();
}

bool SettingsForm::PasswordAndEraseAvailable() const {
  return hasProtectedArea_ && deviceStatus_.LockState() != orsel::LockState::kLost;
}

void SettingsForm::MakeEraseUnavailable() {
  password_.Wipe();
  currentPassword_.Wipe();
  passwordChanged_ = false;
  eraseBoxTicked_ = false;
  tickedUnit_.reset();
  // With no unit ticked, SetPeriodText stores into eraseMinutes_, so the days have to be cleared
  // separately.
  SetPeriodText(std::u16string());
  eraseDays_ = 0;
}

void SettingsForm::PasswordChosen(orsel::SecretText password, uint8_t retryLimit) {
  passwordChanged_ = true;
  password_ = std::move(password);
  retryLimit_ = retryLimit;
}

void SettingsForm::PasswordChangeChosen(orsel::SecretText currentPassword, orsel::SecretText newPassword,
                                        uint8_t retryLimit) {
  passwordChanged_ = true;
  currentPassword_ = std::move(currentPassword);
  password_ = std::move(newPassword);
  retryLimit_ = retryLimit;
}

void SettingsForm::ClockTickSaw(bool clockInvalid) {
  // Once seen, an invalid clock is remembered even if later ticks are valid, so setting it is
  // still announced.
  if (clockInvalid) clockInvalid_ = true;
}

void SettingsForm::EraseBoxClicked() {
  eraseBoxTicked_ = !eraseBoxTicked_;
  eraseControlsTouched_ = true;
  eraseSettingsChanged_ = true;
  // A newly ticked box starts in days. The unit is chosen before SetPeriodText, which depends on
  // it.
  tickedUnit_ = eraseBoxTicked_ ? std::optional(EraseUnit::kDays) : std::nullopt;
  eraseDays_ = 0;
  eraseMinutes_ = 0;
  SetPeriodText(std::u16string());
}

// The other unit is zeroed because ErasePeriodSeconds lets minutes win: minutes left behind would
// replace the days typed next.
void SettingsForm::UnitChosen(EraseUnit unit) {
  eraseControlsTouched_ = true;
  eraseSettingsChanged_ = true;
  tickedUnit_ = unit;
  (unit == EraseUnit::kDays ? eraseMinutes_ : eraseDays_) = 0;
  SetPeriodText(std::u16string());
}

void SettingsForm::PeriodTyped(std::u16string_view text) {
  eraseControlsTouched_ = true;
  SetPeriodText(std::u16string(text));
}

// Sets box, unit and number in one call, where the dialog takes several events. An empty period
// unticks the box and leaves no unit.
void SettingsForm::ChooseErasePeriod(std::optional<ChosenPeriod> period) {
  eraseControlsTouched_ = true;
  eraseDays_ = 0;
  eraseMinutes_ = 0;
  eraseBoxTicked_ = period.has_value();
  tickedUnit_ = period ? std::optional(period->unit) : std::nullopt;
  // The digits as typed: the text the edit would show, and its value read
  // as the edit's is.
  const std::string digits = period ? std::to_string(period->count) : std::string();
  SetPeriodText(std::u16string(digits.begin(), digits.end()));
}

// Marks the settings changed for every caller. No ticked unit counts as minutes.
void SettingsForm::SetPeriodText(std::u16string text) {
  eraseSettingsChanged_ = true;
  periodText_ = std::move(text);
  (tickedUnit_ == EraseUnit::kDays ? eraseDays_ : eraseMinutes_) = TextToInteger(periodText_);
}

bool SettingsForm::PeriodValid() const {
  // The qualifier is needed: inside the class the plain name finds this member, not the free
  // function.
  return settings::PeriodValid(ShownErase());
}

bool SettingsForm::OkAllowed() const {
  if (initialMode_)
    return OkAllowedInInitialMode(areasPlanned_, hasProtectedArea_, passwordChanged_, PeriodValid());
  return OkAllowedInChangeMode(eraseSettingsChanged_, passwordChanged_, PeriodValid());
}

uint32_t SettingsForm::InitialErasePeriod() const {
  return settings::InitialErasePeriod(ShownErase(), eraseControlsTouched_, drivePeriod_);
}

std::optional<uint32_t> SettingsForm::ChangedErasePeriod() const {
  return settings::ChangedErasePeriod(ShownErase(), eraseControlsTouched_, drivePeriod_);
}

// Copies the members as they stand, so the rules judge box and numbers from the same moment.
EraseForm SettingsForm::ShownErase() const {
  return EraseForm{eraseBoxTicked_, eraseDays_, eraseMinutes_};
}

}  // namespace settings
