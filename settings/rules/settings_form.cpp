#include "settings/rules/settings_form.h"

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
  if (table.FirstEntryUnallocated()) initialMode_ = true;
}

void SettingsForm::AreasPlanned(const orsel::AreaTable& planned) {
  areaTable_ = planned;
  areasPlanned_ = true;
}

void SettingsForm::TakeListedAreas(bool withDeviceState) {
  if (ListsProtectedArea(areaTable_)) {
    hasProtectedArea_ = true;
    if (withDeviceState) deviceHasProtectedArea_ = true;
  }
  if (withDeviceState && deviceHasProtectedArea_ && PasswordAndEraseAvailable())
    level2PasswordSet_ = deviceStatus_.Level2PasswordSet();
}

std::optional<ShownPeriod> SettingsForm::TakeDrivePeriod(uint32_t seconds) {
  drivePeriod_ = seconds;
  const std::optional<ShownPeriod> shown = ShowDrivePeriod(seconds);
  if (shown) {
    // A value left in the unit not shown would be written in its place.
    eraseDays_ = shown->unit == EraseUnit::kDays ? shown->value : 0;
    eraseMinutes_ = shown->unit == EraseUnit::kMinutes ? shown->value : 0;
    eraseControlsTouched_ = false;
  }
  return shown;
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
  eraseDays_ = 0;
  eraseMinutes_ = 0;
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
  if (clockInvalid) clockInvalid_ = true;
}

void SettingsForm::EraseBoxClicked() {
  eraseControlsTouched_ = true;
  eraseSettingsChanged_ = true;
  eraseDays_ = 0;
  eraseMinutes_ = 0;
}

void SettingsForm::UnitChosen(EraseUnit unit) {
  eraseControlsTouched_ = true;
  eraseSettingsChanged_ = true;
  (unit == EraseUnit::kDays ? eraseMinutes_ : eraseDays_) = 0;
}

void SettingsForm::PeriodTextChanged(std::u16string_view text, EraseUnit tickedUnit, bool typed) {
  if (typed) eraseControlsTouched_ = true;
  eraseSettingsChanged_ = true;
  (tickedUnit == EraseUnit::kDays ? eraseDays_ : eraseMinutes_) = TextToInteger(text);
}

bool SettingsForm::OkAllowed(bool eraseBoxTicked) const {
  const bool periodValid = PeriodValid(Erase(eraseBoxTicked));
  if (initialMode_)
    return OkAllowedInInitialMode(areasPlanned_, hasProtectedArea_, passwordChanged_, periodValid);
  return OkAllowedInChangeMode(eraseSettingsChanged_, passwordChanged_, periodValid);
}

uint32_t SettingsForm::InitialErasePeriod(bool eraseBoxTicked) const {
  return settings::InitialErasePeriod(Erase(eraseBoxTicked), eraseControlsTouched_, drivePeriod_);
}

std::optional<uint32_t> SettingsForm::ChangedErasePeriod(bool eraseBoxTicked) const {
  return settings::ChangedErasePeriod(Erase(eraseBoxTicked), eraseControlsTouched_, drivePeriod_);
}

EraseForm SettingsForm::Erase(bool eraseBoxTicked) const {
  return EraseForm{eraseBoxTicked, eraseDays_, eraseMinutes_};
}

}  // namespace settings
