#include "settings/rules/settings_form.h"

#include "settings/rules/area_list.h"
#include "settings/rules/text_to_integer.h"

namespace settings {

void SettingsForm::TakeListedAreas(bool withDeviceState) {
  if (!ListsProtectedArea(areaTable)) return;
  hasProtectedArea = true;
  if (withDeviceState) deviceHasProtectedArea = true;
}

std::optional<ShownPeriod> SettingsForm::TakeDrivePeriod(uint32_t seconds) {
  drivePeriod = seconds;
  const std::optional<ShownPeriod> shown = ShowDrivePeriod(seconds);
  if (shown) (shown->unit == EraseUnit::kDays ? eraseDays : eraseMinutes) = shown->value;
  return shown;
}

void SettingsForm::MakeEraseUnavailable() {
  password.clear();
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
  return eraseBoxTicked ? ErasePeriodSeconds(eraseDays, eraseMinutes) : 0;
}

uint32_t SettingsForm::ChangedErasePeriod(bool eraseBoxTicked) const {
  return settings::ChangedErasePeriod(Erase(eraseBoxTicked),
                                      eraseControlsTouched ? std::nullopt : drivePeriod);
}

EraseForm SettingsForm::Erase(bool eraseBoxTicked) const {
  return EraseForm{eraseBoxTicked, eraseDays, eraseMinutes};
}

}  // namespace settings
