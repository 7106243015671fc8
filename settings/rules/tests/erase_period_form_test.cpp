#include "settings/rules/erase_period_form.h"

#include <gtest/gtest.h>

#include <limits>

namespace settings {
namespace {

TEST(ErasePeriodFormTest, PeriodValidTestsTheDaysValueThenTheMinutes) {
  struct Case {
    EraseForm form;
    bool valid;
  };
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
    ASSERT_TRUE(shown) << c.seconds;
    EXPECT_EQ(shown->unit, c.unit) << c.seconds;
    EXPECT_EQ(shown->value, c.value) << c.seconds;
  }
  EXPECT_FALSE(ShowDrivePeriod(0)) << "0 is erasure off";
}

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

TEST(ErasePeriodFormTest, ChangedPeriodKeepsTheDrivesOwnWhileUntouched) {
  struct Case {
    EraseForm form;
    std::optional<uint32_t> untouchedDrivePeriod;
    uint32_t written;
  };
  const Case cases[] = {
      {.form = {.boxTicked = true, .eraseDays = 1, .eraseMinutes = 0},
       .untouchedDrivePeriod = 90000u,
       .written = 90000},  // shown as 1 day
      {.form = {.boxTicked = true, .eraseDays = 0, .eraseMinutes = 1},
       .untouchedDrivePeriod = 100u,
       .written = 100},  // shown as 1 minute
      {.form = {.boxTicked = false, .eraseDays = 0, .eraseMinutes = 0},
       .untouchedDrivePeriod = 0u,
       .written = 0},
      {.form = {.boxTicked = true, .eraseDays = 1, .eraseMinutes = 0},
       .untouchedDrivePeriod = std::nullopt,
       .written = 86400},  // touched: the form decides
      {.form = {.boxTicked = true, .eraseDays = 0, .eraseMinutes = 1},
       .untouchedDrivePeriod = std::nullopt,
       .written = 60},
      {.form = {.boxTicked = false, .eraseDays = 7, .eraseMinutes = 0},
       .untouchedDrivePeriod = std::nullopt,
       .written = 0},  // box unticked: off, whatever the members hold
      {.form = {.boxTicked = true, .eraseDays = 2, .eraseMinutes = 3},
       .untouchedDrivePeriod = std::nullopt,
       .written = 180},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangedErasePeriod(c.form, c.untouchedDrivePeriod), c.written)
        << c.form.boxTicked << " " << c.form.eraseDays << "d " << c.form.eraseMinutes << "min";
  }
}

}  // namespace
}  // namespace settings
