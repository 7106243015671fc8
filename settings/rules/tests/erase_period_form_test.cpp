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
      {{false, 0, 0}, true},  // erasure off: any period
      {{false, 99999, -5}, true}, {{true, 0, 0}, false},     {{true, 1, 0}, true},   {{true, 9999, 0}, true},
      {{true, 10000, 0}, false},  {{true, -1, 0}, true},  // signed: a negative count passes the upper bound
      {{true, kMin, 0}, true},    {{true, 0, 1}, true},      {{true, 0, 999}, true}, {{true, 0, 1000}, false},
      {{true, 0, -3}, true},      {{true, 10000, 5}, false},  // non-zero days decide, whatever the minutes
      {{true, 5, 5000}, true},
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
      {true, true, true, true, true},   {false, true, true, true, false},   {true, true, false, true, false},
      {true, false, false, true, true},  // no protected area: no password needed
      {true, true, true, false, false}, {false, false, false, true, false},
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
      {false, false, true, false}, {false, true, false, true},  // untouched period is not judged
      {true, false, true, true},   {true, true, false, false}, {true, false, false, false},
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
      {2592000, EraseUnit::kDays, 30},      {300, EraseUnit::kMinutes, 5},
      {59940, EraseUnit::kMinutes, 999},    {59941, EraseUnit::kDays, 0},
      {86399, EraseUnit::kDays, 0},         {90000, EraseUnit::kDays, 1},
      {30, EraseUnit::kMinutes, 0},         {100, EraseUnit::kMinutes, 1},
      {864000000, EraseUnit::kDays, 10000}, {4294967295u, EraseUnit::kDays, 49710},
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
      {0, 0, 0},       {30, 0, 2592000}, {0, 5, 300},   {9999, 0, 863913600},
      {0, 999, 59940}, {3, 5, 300},      {1, 0, 86400},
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
      {{true, 1, 0}, 90000u, 90000},  // shown as 1 day
      {{true, 0, 1}, 100u, 100},      // shown as 1 minute
      {{false, 0, 0}, 0u, 0},
      {{true, 1, 0}, std::nullopt, 86400},  // touched: the form decides
      {{true, 0, 1}, std::nullopt, 60},
      {{false, 7, 0}, std::nullopt, 0},  // box unticked: off, whatever the members hold
      {{true, 2, 3}, std::nullopt, 180},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangedErasePeriod(c.form, c.untouchedDrivePeriod), c.written)
        << c.form.boxTicked << " " << c.form.eraseDays << "d " << c.form.eraseMinutes << "min";
  }
}

}  // namespace
}  // namespace settings
