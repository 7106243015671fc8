/*
 * Decides whether the erase settings are acceptable and converts periods between the drive's
 * seconds and the form's days or minutes. The conversion to whole units loses the remainder, so
 * the functions that choose the period to write also take the drive's own value and whether the
 * controls were touched.
 */
#include "settings/rules/erase_period_form.h"

#include "base/time_units.h"

namespace settings {

// An unticked box passes whatever numbers remain. With it ticked, zero days falls through to the
// minutes, so zero in both is refused.
bool PeriodValid(const EraseForm& form) {
  if (!form.boxTicked) return true;
  if (form.eraseDays != 0) return form.eraseDays <= kMaxEraseDays;
  return form.eraseMinutes != 0 && form.eraseMinutes <= kMaxEraseMinutes;
}

bool OkAllowedInInitialMode(bool areasPlanned, bool hasProtectedArea, bool passwordChanged,
                            bool periodValid) {
  return areasPlanned && (!hasProtectedArea || passwordChanged) && periodValid;
}

// A password change alone passes without a look at the period. Once the erase settings have
// changed, the period alone decides.
bool OkAllowedInChangeMode(bool eraseSettingsChanged, bool passwordChanged, bool periodValid) {
  return eraseSettingsChanged ? periodValid : passwordChanged;
}

std::optional<ShownPeriod> ShowDrivePeriod(uint32_t seconds) {
  if (seconds == 0) return std::nullopt;
  // 5400 seconds is shown as 90 minutes, and 90000 seconds as 1 day.
  if (seconds > kLongestPeriodShownInMinutes)
    return ShownPeriod{EraseUnit::kDays, static_cast<int32_t>(seconds / orsel::kSecondsPerDay)};
  return ShownPeriod{EraseUnit::kMinutes, static_cast<int32_t>(seconds / orsel::kSecondsPerMinute)};
}

uint32_t ErasePeriodSeconds(int32_t eraseDays, int32_t eraseMinutes) {
  // The OK rules keep both within range; unsigned arithmetic keeps anything
  // else defined.
  uint32_t seconds = 0;
  if (eraseDays != 0) seconds = static_cast<uint32_t>(eraseDays) * orsel::kSecondsPerDay;
  if (eraseMinutes != 0) seconds = static_cast<uint32_t>(eraseMinutes) * orsel::kSecondsPerMinute;
  return seconds;
}

uint32_t InitialErasePeriod(const EraseForm& form, bool controlsTouched,
                            std::optional<uint32_t> drivePeriod) {
  // Planning can untick the box while a period typed before it is still in
  // the form: the box decides.
  if (!form.boxTicked) return 0;
  // A drive period of 90000 seconds, shown as 1 day, is written back as 90000 and not as 86400.
  if (!controlsTouched && drivePeriod) return *drivePeriod;
  return ErasePeriodSeconds(form.eraseDays, form.eraseMinutes);
}

std::optional<uint32_t> ChangedErasePeriod(const EraseForm& form, bool controlsTouched,
                                           std::optional<uint32_t> drivePeriod) {
  if (!controlsTouched) return drivePeriod;
  return form.boxTicked ? ErasePeriodSeconds(form.eraseDays, form.eraseMinutes) : 0;
}

}  // namespace settings
