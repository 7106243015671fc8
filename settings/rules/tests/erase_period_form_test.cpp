/*
 * Checks how an erase period travels between the drive, which holds seconds, and a form that holds
 * days and minutes. A period read from the drive is rounded down to one unit for showing, the
 * validity of the form's period feeds the two rules that allow OK, and the form is turned back
 * into seconds for writing. Because showing loses the remainder, the writing rules also take the
 * period as read and whether the user touched the controls. The tests share no state.
 */
#include "settings/rules/erase_period_form.h"

#include <gtest/gtest.h>

#include <limits>

namespace settings {
namespace {

// With the box ticked, non-zero days are judged alone against 9999, and the minutes are judged
// against 999 only when the days are 0. Both at 0 is refused, since a ticked box needs a period.
// That is why 10000 days with 5 minutes fails, while 5 days with 5000 minutes passes.
TEST(ErasePeriodFormTest, PeriodValidTestsTheDaysValueThenTheMinutes) {
  struct Case {
    EraseForm form;
    bool valid;
  };
  // The lowest int32_t has no positive counterpart, so a check that took the absolute value would
  // overflow on it. The signed comparison with the upper bound takes it as it is.
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const Case cases[] = {
      {.form = {.boxTicked = false, .eraseDays = 0, .eraseMinutes = 0},
       .valid = true},  // erasure off: any period
      {.form = {.boxTicked = false, .eraseDays = 99999, .eraseMinutes = -5}, .valid = true},
      {.form = {.boxTicked = true, .eraseDays = 0, .eraseMinutes = 0}, .valid = false},
      {.form = {.boxTicked = true, .eraseDays = 1, .eraseMinutes = 0}, .valid = true},
      {.form = {.boxTicked = true, .eraseDays = 9999, .eraseMinutes = 0}, .valid = true},
      {.form = {.boxTicked = true, .eraseDays = 10000, .eraseMinutes = 0}, .valid = false},
      {.form = {.boxTicked = true, .eraseDays = -1, .eraseMinutes = 0},
       .valid = true},  // signed: a negative count passes the upper bound
      {.form = {.boxTicked = true, .eraseDays = kMin, .eraseMinutes = 0}, .valid = true},
      {.form = {.boxTicked = true, .eraseDays = 0, .eraseMinutes = 1}, .valid = true},
      {.form = {.boxTicked = true, .eraseDays = 0, .eraseMinutes = 999}, .valid = true},
      {.form = {.boxTicked = true, .eraseDays = 0, .eraseMinutes = 1000}, .valid = false},
      {.form = {.boxTicked = true, .eraseDays = 0, .eraseMinutes = -3}, .valid = true},
      {.form = {.boxTicked = true, .eraseDays = 10000, .eraseMinutes = 5},
       .valid = false},  // non-zero days decide, whatever the minutes
      {.form = {.boxTicked = true, .eraseDays = 5, .eraseMinutes = 5000}, .valid = true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PeriodValid(c.form), c.valid)
        << c.form.boxTicked << " " << c.form.eraseDays << "d " << c.form.eraseMinutes << "min";
  }
}

// The plan and a valid period are both required in each case; the password counts only when there
// is a protected area. Each refused row but the last lacks just one condition, so a failure points
// at the condition that was dropped.
TEST(ErasePeriodFormTest, InitialModeNeedsPlanPasswordWithProtectedAreaAndValidPeriod) {
  struct Case {
    bool planned, protectedArea, passwordChanged, periodValid, ok;
  };
  const Case cases[] = {
      {.planned = true, .protectedArea = true, .passwordChanged = true, .periodValid = true, .ok = true},
      {.planned = false, .protectedArea = true, .passwordChanged = true, .periodValid = true, .ok = false},
      {.planned = true, .protectedArea = true, .passwordChanged = false, .periodValid = true, .ok = false},
      {.planned = true,
       .protectedArea = false,
       .passwordChanged = false,
       .periodValid = true,
       .ok = true},  // no protected area: no password needed
      {.planned = true, .protectedArea = true, .passwordChanged = true, .periodValid = false, .ok = false},
      {.planned = false, .protectedArea = false, .passwordChanged = false, .periodValid = true, .ok = false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OkAllowedInInitialMode(c.planned, c.protectedArea, c.passwordChanged, c.periodValid), c.ok)
        << c.planned << c.protectedArea << c.passwordChanged << c.periodValid;
  }
}

// Either change is enough to allow OK, but a changed period must also be valid. A new password
// does not make up for an invalid changed period, as the fourth case shows, whereas the same
// invalid period is ignored when only the password changed.
TEST(ErasePeriodFormTest, ChangeModeNeedsAChangeAndATouchedPeriodMustBeValid) {
  struct Case {
    bool eraseChanged, passwordChanged, periodValid, ok;
  };
  const Case cases[] = {
      {.eraseChanged = false, .passwordChanged = false, .periodValid = true, .ok = false},
      {.eraseChanged = false,
       .passwordChanged = true,
       .periodValid = false,
       .ok = true},  // untouched period is not judged
      {.eraseChanged = true, .passwordChanged = false, .periodValid = true, .ok = true},
      {.eraseChanged = true, .passwordChanged = true, .periodValid = false, .ok = false},
      {.eraseChanged = true, .passwordChanged = false, .periodValid = false, .ok = false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OkAllowedInChangeMode(c.eraseChanged, c.passwordChanged, c.periodValid), c.ok)
        << c.eraseChanged << c.passwordChanged << c.periodValid;
  }
}

// The switch lies at 999 * 60 = 59940 seconds: one second more is shown in days, and 59941 / 86400
// rounds down to 0. Minutes round down as well, so 30 seconds shows as 0 and 100 as 1. The largest
// uint32_t gives 49710 days, which still fits the signed value.
TEST(ErasePeriodFormTest, DrivePeriodIsShownInMinutesUpTo999ThenInWholeDays) {
  struct Case {
    uint32_t seconds;
    EraseUnit unit;
    int32_t value;
  };
  const Case cases[] = {
      {.seconds = 2592000, .unit = EraseUnit::kDays, .value = 30},
      {.seconds = 300, .unit = EraseUnit::kMinutes, .value = 5},
      {.seconds = 59940, .unit = EraseUnit::kMinutes, .value = 999},
      {.seconds = 59941, .unit = EraseUnit::kDays, .value = 0},
      {.seconds = 86399, .unit = EraseUnit::kDays, .value = 0},
      {.seconds = 90000, .unit = EraseUnit::kDays, .value = 1},
      {.seconds = 30, .unit = EraseUnit::kMinutes, .value = 0},
      {.seconds = 100, .unit = EraseUnit::kMinutes, .value = 1},
      {.seconds = 864000000, .unit = EraseUnit::kDays, .value = 10000},
      {.seconds = 4294967295u, .unit = EraseUnit::kDays, .value = 49710},
  };
  for (const Case& c : cases) {
    const std::optional<ShownPeriod> shown = ShowDrivePeriod(c.seconds);
    // Ends the test on an empty result, because the two checks below read through the optional.
    ASSERT_TRUE(shown) << c.seconds;
    EXPECT_EQ(shown->unit, c.unit) << c.seconds;
    EXPECT_EQ(shown->value, c.value) << c.seconds;
  }
  // Off is an empty result and not a value of 0: a period of 30 seconds also shows the value 0, in
  // minutes, though erasure is on.
  EXPECT_FALSE(ShowDrivePeriod(0)) << "0 is erasure off";
}

// Minutes replace the days and are not added to them: 3 days and 5 minutes give 300 seconds. This
// is the reverse of PeriodValid, where non-zero days decide. The largest accepted day count, 9999
// * 86400 = 863913600, fits easily in 32 bits.
TEST(ErasePeriodFormTest, PeriodSecondsFromDaysOrMinutesWithMinutesWinning) {
  struct Case {
    int32_t days, minutes;
    uint32_t seconds;
  };
  const Case cases[] = {
      {.days = 0, .minutes = 0, .seconds = 0},       {.days = 30, .minutes = 0, .seconds = 2592000},
      {.days = 0, .minutes = 5, .seconds = 300},     {.days = 9999, .minutes = 0, .seconds = 863913600},
      {.days = 0, .minutes = 999, .seconds = 59940}, {.days = 3, .minutes = 5, .seconds = 300},
      {.days = 1, .minutes = 0, .seconds = 86400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErasePeriodSeconds(c.days, c.minutes), c.seconds) << c.days << "d " << c.minutes << "min";
  }
}

// The drive's period counts as known only after a successful read; the
// controls count as touched once the user worked them after they last showed
// that period.
TEST(ErasePeriodFormTest, WrittenPeriodKeepsTheDrivesOwnWhileUntouched) {
  // The two expected results differ in type because change mode can leave the drive's period alone
  // by writing none, while the initial mode always needs a number, with 0 for off.
  struct Case {
    const char* name;
    EraseForm form;
    bool touched;
    std::optional<uint32_t> drivePeriod;
    std::optional<uint32_t> changed;  // none: no period is written
    uint32_t initial;
  };
  // A period of 90000 seconds shows as 1 day. Untouched, it must be written back as 90000, since
  // converting the form would shorten it to 86400; once touched, 86400 is what the user asked for.
  // An unticked box gives 0 even where days are left in the form.
  const Case cases[] = {
      {.name = "shown as 1 day",
       .form = {.boxTicked = true, .eraseDays = 1, .eraseMinutes = 0},
       .touched = false,
       .drivePeriod = 90000u,
       .changed = 90000u,
       .initial = 90000},
      {.name = "shown as 1 minute",
       .form = {.boxTicked = true, .eraseDays = 0, .eraseMinutes = 1},
       .touched = false,
       .drivePeriod = 100u,
       .changed = 100u,
       .initial = 100},
      {.name = "off, as read",
       .form = {.boxTicked = false, .eraseDays = 0, .eraseMinutes = 0},
       .touched = false,
       .drivePeriod = 0u,
       .changed = 0u,
       .initial = 0},
      {.name = "read failed: shown off, the drive keeps its own",
       .form = {.boxTicked = false, .eraseDays = 0, .eraseMinutes = 0},
       .touched = false,
       .drivePeriod = std::nullopt,
       .changed = std::nullopt,
       .initial = 0},
      {.name = "read failed, box unticked with a value left from before planning",
       .form = {.boxTicked = false, .eraseDays = 3, .eraseMinutes = 0},
       .touched = false,
       .drivePeriod = std::nullopt,
       .changed = std::nullopt,
       .initial = 0},
      {.name = "touched: the form decides",
       .form = {.boxTicked = true, .eraseDays = 1, .eraseMinutes = 0},
       .touched = true,
       .drivePeriod = 90000u,
       .changed = 86400u,
       .initial = 86400},
      {.name = "touched in minutes",
       .form = {.boxTicked = true, .eraseDays = 0, .eraseMinutes = 1},
       .touched = true,
       .drivePeriod = std::nullopt,
       .changed = 60u,
       .initial = 60},
      {.name = "touched, box unticked: off, whatever the members hold",
       .form = {.boxTicked = false, .eraseDays = 7, .eraseMinutes = 0},
       .touched = true,
       .drivePeriod = 90000u,
       .changed = 0u,
       .initial = 0},
      {.name = "touched after a failed read",
       .form = {.boxTicked = true, .eraseDays = 2, .eraseMinutes = 0},
       .touched = true,
       .drivePeriod = std::nullopt,
       .changed = 172800u,
       .initial = 172800},
      {.name = "both members set: minutes win",
       .form = {.boxTicked = true, .eraseDays = 2, .eraseMinutes = 3},
       .touched = true,
       .drivePeriod = std::nullopt,
       .changed = 180u,
       .initial = 180},
  };
  // Both functions get the same three arguments and agree except when the controls are untouched
  // and the read failed. There the change rule writes nothing, and the initial rule writes 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChangedErasePeriod(c.form, c.touched, c.drivePeriod), c.changed);
    EXPECT_EQ(InitialErasePeriod(c.form, c.touched, c.drivePeriod), c.initial);
  }
}

}  // namespace
}  // namespace settings
