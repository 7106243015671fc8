/*
 * Checks that PcClockText renders a time_t as local YYYY/MM/DD HH:MM:SS under a time zone fixed
 * per test, and gives an empty string where the time cannot be broken down.
 */
#include "settings/rules/pc_clock_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "device/tests/scoped_time_zone.h"

namespace settings {
namespace {

TEST(PcClockTextTest, LocalTimeWithFourDigitYearAndTwoDigitFields) {
  // A POSIX zone string counts hours west of UTC as positive, so JST-9 is UTC+9.
  orsel::ScopedTimeZone zone("JST-9");
  EXPECT_EQ(PcClockText(1367366587), "2013/05/01 09:03:07");  // 2013-05-01 00:03:07 UTC
  EXPECT_EQ(PcClockText(0), "1970/01/01 09:00:00");
  EXPECT_EQ(PcClockText(1388502000), "2014/01/01 00:00:00");  // 2013-12-31 15:00:00 UTC
}

TEST(PcClockTextTest, FollowsTheZonesDaylightSavingRules) {
  orsel::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_EQ(PcClockText(1372636800), "2013/07/01 02:00:00");  // summer: UTC+2
  EXPECT_EQ(PcClockText(1357002000), "2013/01/01 02:00:00");  // winter: UTC+1; 01:00 UTC
}

TEST(PcClockTextTest, EmptyWhenTheTimeCannotBeBrokenDown) {
  EXPECT_EQ(PcClockText(std::numeric_limits<std::time_t>::max()), "");
}

}  // namespace
}  // namespace settings
