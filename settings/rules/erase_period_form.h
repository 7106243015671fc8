// The rules of the main form's automatic-erasure settings, free of any
// window: when a period is acceptable, when OK may be pressed, how the drive's
// period in seconds is shown in days or minutes, and which period is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace settings {

inline constexpr int32_t kMaxEraseDays = 9999;
inline constexpr int32_t kMaxEraseMinutes = 999;
// 999 minutes: a drive period above this is shown in days.
inline constexpr uint32_t kLongestPeriodShownInMinutes = 59940;

enum class EraseUnit { kDays, kMinutes };

// The period edit lets the user type as many digits as the unit's largest
// value has.
constexpr std::size_t PeriodTypingLimit(EraseUnit unit) {
  std::size_t digits = 0;
  for (int32_t rest = unit == EraseUnit::kDays ? kMaxEraseDays : kMaxEraseMinutes; rest != 0; rest /= 10)
    ++digits;
  return digits;
}

// The form's erase settings as the OK rules read them. The values are
// signed: the edit's text is read like the C runtime reads a number.
struct EraseForm {
  bool boxTicked = false;
  int32_t eraseDays = 0;
  int32_t eraseMinutes = 0;
};

// Erasure off, or a period of 1..9999 days, or else 1..999 minutes. The days
// are tested by their value, not by which unit is selected.
bool PeriodValid(const EraseForm& form);

// Configuring an unconfigured drive: the layout is planned, a password was
// accepted when there is a protected area, and the period is valid.
bool OkAllowedInInitialMode(bool areasPlanned, bool hasProtectedArea, bool passwordChanged, bool periodValid);

// Changing a configured drive needs a change, and a touched period must be
// valid.
bool OkAllowedInChangeMode(bool eraseSettingsChanged, bool passwordChanged, bool periodValid);

struct ShownPeriod {
  EraseUnit unit;
  int32_t value;  // whole units, rounded down
};

// How the form shows a drive period; nothing for 0, automatic erasure off.
std::optional<ShownPeriod> ShowDrivePeriod(uint32_t seconds);

// Seconds for the form's members; minutes win when both are set, 0 when
// neither is.
uint32_t ErasePeriodSeconds(int32_t eraseDays, int32_t eraseMinutes);

// The periods OK writes. While the erase controls still show the drive's
// own period as its last successful read gave it (`controlsTouched` false,
// `drivePeriod` known), that period is kept to the second, not the rounded
// value the controls show. A change writes none while the controls are
// untouched and the period unknown: the drive keeps whatever it holds. Once
// the user has touched them, the form decides, 0 when its box is unticked;
// the initial setup, which always writes a period, writes 0 whenever the
// box is unticked.
uint32_t InitialErasePeriod(const EraseForm& form, bool controlsTouched, std::optional<uint32_t> drivePeriod);
std::optional<uint32_t> ChangedErasePeriod(const EraseForm& form, bool controlsTouched,
                                           std::optional<uint32_t> drivePeriod);

}  // namespace settings
