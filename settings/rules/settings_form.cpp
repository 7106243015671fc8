#include "settings/rules/settings_form.h"

#include "settings/rules/area_list.h"
#include "settings/rules/text_to_integer.h"

namespace settings {

void SettingsForm::TakeDrive(ORSEL_HANDLE handle, const orsel::DeviceStatus& status) {
  deviceHandle = handle;
  deviceStatus = status;
}

void SettingsForm::TakeAreaTable(const orsel::AreaTable& table) {
  areaTable = table;
  if (table.FirstEntryUnallocated()) initialMode = true;
}

void SettingsForm::TakeListedAreas(bool withDeviceState) {
  if (ListsProtectedArea(areaTable)) {
    hasProtectedArea = true;
    if (withDeviceState) deviceHasProtectedArea = true;
  }
  if (withDeviceState && deviceHasProtectedArea && PasswordAndEraseAvailable())
    level2PasswordSet = deviceStatus.Level2PasswordSet();
}

std::optional<ShownPeriod> SettingsForm::TakeDrivePeriod(uint32_t seconds) {
  drivePeriod = seconds;
  const std::optional<ShownPeriod> shown = ShowDrivePeriod(seconds);
  if (shown) {
    // A value left in the unit not shown would be written in its place.
    eraseDays = shown->unit == EraseUnit::kDays ? shown->value : 0;
    eraseMinutes = shown->unit == EraseUnit::kMinutes ? shown->value : 0;
    eraseControlsTouched = false;
  }
  return shown;
}

void SettingsForm::DrivePeriodUnread() {
  drivePeriod.reset();
}

bool SettingsForm::PasswordAndEraseAvailable() const {
  return hasProtectedArea && deviceStatus.LockState() != orsel::LockState::kLost;
}

void SettingsForm::MakeEraseUnavailable() {
  password.Wipe();
  eraseDays = 0;
  eraseMinutes = 0;
}

void SettingsForm::EraseBoxClicked() {
  eraseControlsTouched = true;
  eraseSettingsChanged = true;
  eraseDays = 0;
  eraseMinutes = 0;
}

void SettingsForm::UnitChosen(EraseUnit unit) {
  eraseControlsTouched = true;
  eraseSettingsChanged = true;
  (unit == EraseUnit::kDays ? eraseMinutes : eraseDays) = 0;
}

void SettingsForm::PeriodTextChanged(std::u16string_view text, EraseUnit tickedUnit, bool typed) {
  if (typed) eraseControlsTouched = true;
  eraseSettingsChanged = true;
  (tickedUnit == EraseUnit::kDays ? eraseDays : eraseMinutes) = TextToInteger(text);
}

bool SettingsForm::OkAllowed(bool eraseBoxTicked) const {
  const bool periodValid = PeriodValid(Erase(eraseBoxTicked));
  if (initialMode)
    return OkAllowedInInitialMode(areasPlanned, hasProtectedArea, passwordChanged, periodValid);
  return OkAllowedInChangeMode(eraseSettingsChanged, passwordChanged, periodValid);
}

uint32_t SettingsForm::InitialErasePeriod(bool eraseBoxTicked) const {
  return settings::InitialErasePeriod(Erase(eraseBoxTicked), eraseControlsTouched, drivePeriod);
}

std::optional<uint32_t> SettingsForm::ChangedErasePeriod(bool eraseBoxTicked) const {
  return settings::ChangedErasePeriod(Erase(eraseBoxTicked), eraseControlsTouched, drivePeriod);
}

EraseForm SettingsForm::Erase(bool eraseBoxTicked) const {
  return EraseForm{eraseBoxTicked, eraseDays, eraseMinutes};
}

}  // namespace settings
