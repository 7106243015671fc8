/*
 * Checks how a drive's UTC clock becomes local text, and which failure is reported when it cannot.
 * The time zone is set first in each formatting test, because the result depends on the process's
 * zone; the computer's time is passed in, so the offset in force does not depend on when the tests
 * run. The invalid-clock flag is judged first, then the fields from year to second, then the range
 * of the resulting time.
 */
#include "device/device_clock.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "device/tests/scoped_time_zone.h"

namespace orsel {
namespace {

// POSIX zone strings count hours west of Greenwich as positive, so JST-9 is nine hours ahead of
// UTC.
constexpr const char* kJst = "JST-9";
constexpr const char* kUtc = "UTC0";
// One hour ahead, two in summer, which runs from the last Sunday of March to the last Sunday of
// October.
constexpr const char* kCet = "CET-1CEST,M3.5.0,M10.5.0/3";

constexpr std::time_t kJune2013 = 1370044800;     // 2013-06-01 00:00:00 UTC
constexpr std::time_t kJuly2013 = 1372636800;     // 2013-07-01 00:00:00 UTC, summer time in CET
constexpr std::time_t kJanuary2013 = 1356998400;  // 2013-01-01 00:00:00 UTC, winter time in CET

struct Clock {
  uint16_t year;
  uint8_t month, day, hour, minute, second;
};

// Sets the clock fields alone; tests that need flags add them afterwards.
TimeStatus DriveClock(const Clock& c) {
  TimeStatus status;
  status.SetClock(c.year, c.month, c.day, c.hour, c.minute, c.second);
  return status;
}

struct TextCase {
  const char* zone;
  Clock drive;
  std::time_t now;
  const char* text;
};

// Names the case in a test report. The one-byte fields are cast to int because a stream would
// print them as characters.
std::ostream& operator<<(std::ostream& os, const TextCase& c) {
  return os << c.zone << " " << c.drive.year << "-" << int{c.drive.month} << "-" << int{c.drive.day} << " "
            << int{c.drive.hour} << ":" << int{c.drive.minute} << ":" << int{c.drive.second} << " -> "
            << c.text;
}

class DeviceClockTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(DeviceClockTextTest, ShowsTheDriveClockInLocalTime) {
  const ScopedTimeZone zone(GetParam().zone);
  const DeviceClockText result = FormatDeviceClock(DriveClock(GetParam().drive), GetParam().now);
  // Stops here on a failure, so that its number is reported and not just an empty text.
  ASSERT_FALSE(result.failure.has_value()) << static_cast<int>(*result.failure);
  EXPECT_EQ(result.text, GetParam().text);
}

// The drive's fields are first taken as local time, and the offset in force at `now` is then
// added. For Japan, 20:00 on December 31st becomes 05:00 on January 1st. In the central European
// zone a January noon shows as 14:00 when `now` is in July and as 13:00 when it is in January, so
// a clock shown in both seasons differs by an hour.
INSTANTIATE_TEST_SUITE_P(
    Zones, DeviceClockTextTest,
    testing::Values(
        TextCase{kJst, {2013, 1, 1, 0, 0, 0}, kJune2013, "2013/01/01 09:00:00"},
        TextCase{kJst, {2013, 12, 31, 20, 0, 0}, kJune2013, "2014/01/01 05:00:00"},
        TextCase{kUtc, {2013, 5, 1, 0, 3, 7}, kJune2013, "2013/05/01 00:03:07"},
        // A day past the month's end rolls over: 2013-02-30 is March 2nd, 2012-02-30 March 1st.
        TextCase{kUtc, {2013, 2, 30, 12, 0, 0}, kJune2013, "2013/03/02 12:00:00"},
        TextCase{kJst, {2013, 2, 30, 12, 0, 0}, kJune2013, "2013/03/02 21:00:00"},
        TextCase{kUtc, {2012, 2, 30, 12, 0, 0}, kJune2013, "2012/03/01 12:00:00"},
        TextCase{kUtc, {2013, 4, 31, 0, 0, 0}, kJune2013, "2013/05/01 00:00:00"},
        // The earliest drive time at UTC+9: its fields as local time are the epoch itself.
        TextCase{kJst, {1970, 1, 1, 9, 0, 0}, kJune2013, "1970/01/01 18:00:00"},
        TextCase{kUtc, {1970, 1, 1, 0, 0, 0}, kJune2013, "1970/01/01 00:00:00"},
        TextCase{kUtc, {3000, 12, 31, 23, 59, 59}, kJune2013, "3000/12/31 23:59:59"},
        // Fields in range, shifted past the end of the year 3000: still shown.
        TextCase{kJst, {3001, 1, 1, 8, 59, 59}, kJune2013, "3001/01/01 17:59:59"},
        // Daylight saving: the offset in force now applies, whatever the season of the drive time.
        TextCase{kCet, {2013, 7, 15, 12, 0, 0}, kJuly2013, "2013/07/15 14:00:00"},
        TextCase{kCet, {2013, 1, 15, 12, 0, 0}, kJuly2013, "2013/01/15 14:00:00"},
        TextCase{kCet, {2013, 1, 15, 12, 0, 0}, kJanuary2013, "2013/01/15 13:00:00"},
        TextCase{kCet, {2013, 7, 15, 12, 0, 0}, kJanuary2013, "2013/07/15 13:00:00"}));

struct FailureCase {
  const char* zone;
  Clock drive;
  ClockFailure failure;
};

class DeviceClockFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(DeviceClockFailureTest, ReportsWhyTheClockCannotBeShown) {
  const ScopedTimeZone zone(GetParam().zone);
  // The computer's time is a fixed valid one, so a failure here comes from the drive's clock.
  const DeviceClockText result = FormatDeviceClock(DriveClock(GetParam().drive), kJune2013);
  ASSERT_TRUE(result.failure.has_value()) << result.text;
  EXPECT_EQ(*result.failure, GetParam().failure);
  // A failure leaves no partial text behind.
  EXPECT_EQ(result.text, "");
}

// Most cases put one field just outside its limit: month 0 or 13, day 0 or 32, hour 24. The day is
// held against 31 whatever the month, which is why April 31st is absent here and rolls over in the
// cases above. The last two cases have several bad fields and fix the order of the checks.
INSTANTIATE_TEST_SUITE_P(
    Fields, DeviceClockFailureTest,
    testing::Values(FailureCase{kUtc, {1899, 12, 31, 23, 59, 59}, ClockFailure::kYearOutOfRange},
                    FailureCase{kUtc, {0, 1, 1, 0, 0, 0}, ClockFailure::kYearOutOfRange},
                    FailureCase{kUtc, {2013, 0, 1, 0, 0, 0}, ClockFailure::kMonthOutOfRange},
                    FailureCase{kUtc, {2013, 13, 1, 0, 0, 0}, ClockFailure::kMonthOutOfRange},
                    FailureCase{kUtc, {2013, 1, 0, 0, 0, 0}, ClockFailure::kDayOutOfRange},
                    FailureCase{kUtc, {2013, 1, 32, 0, 0, 0}, ClockFailure::kDayOutOfRange},
                    FailureCase{kUtc, {2013, 1, 1, 24, 0, 0}, ClockFailure::kHourOutOfRange},
                    FailureCase{kUtc, {2013, 1, 1, 0, 60, 0}, ClockFailure::kMinuteOutOfRange},
                    FailureCase{kUtc, {2013, 1, 1, 0, 0, 60}, ClockFailure::kSecondOutOfRange},
                    FailureCase{kUtc, {2013, 1, 1, 0, 0, 255}, ClockFailure::kSecondOutOfRange},
                    // The first field checked wins.
                    FailureCase{kUtc, {2013, 13, 1, 0, 0, 60}, ClockFailure::kMonthOutOfRange},
                    FailureCase{kUtc, {1899, 13, 32, 24, 60, 60}, ClockFailure::kYearOutOfRange}));

// These fields pass the single checks, which refuse years below 1900 but set no upper limit, and
// fail as a time. The range applies to the fields read as local time: at UTC+9, 08:59:59 on the
// first day of 1970 is one second before the epoch, and 09:00:00 on the first day of 3001 is the
// first second past the year 3000.
INSTANTIATE_TEST_SUITE_P(
    Range, DeviceClockFailureTest,
    testing::Values(FailureCase{kJst, {1970, 1, 1, 0, 0, 0}, ClockFailure::kTimeOutOfRange},
                    FailureCase{kJst, {1970, 1, 1, 8, 59, 59}, ClockFailure::kTimeOutOfRange},
                    FailureCase{kUtc, {1969, 12, 31, 23, 59, 59}, ClockFailure::kTimeOutOfRange},
                    FailureCase{kUtc, {1900, 1, 1, 0, 0, 0}, ClockFailure::kTimeOutOfRange},
                    FailureCase{kUtc, {3001, 1, 1, 0, 0, 0}, ClockFailure::kTimeOutOfRange},
                    FailureCase{kJst, {3001, 1, 1, 9, 0, 0}, ClockFailure::kTimeOutOfRange},
                    FailureCase{kUtc, {65535, 12, 31, 23, 59, 59}, ClockFailure::kTimeOutOfRange}));

TEST(DeviceClockTest, InvalidClockFlagWinsOverAnyFields) {
  const ScopedTimeZone zone(kJst);
  // Every field but the day-independent flags would fail here: year 0 alone would give
  // kYearOutOfRange if the flag were not looked at first.
  TimeStatus status = DriveClock({0, 99, 0, 99, 99, 99});
  status.SetTimeFlags(TimeStatus::kClockInvalidBit | TimeStatus::kExpiredBit);
  const DeviceClockText result = FormatDeviceClock(status, kJune2013);
  EXPECT_FALSE(result.failure.has_value());
  EXPECT_EQ(result.text, "時刻が不正です。");
}

TEST(DeviceClockTest, ExpiredFlagAloneDoesNotHideTheClock) {
  const ScopedTimeZone zone(kUtc);
  TimeStatus status = DriveClock({2013, 5, 1, 0, 3, 7});
  status.SetTimeFlags(TimeStatus::kExpiredBit);
  EXPECT_EQ(FormatDeviceClock(status, kJune2013).text, "2013/05/01 00:03:07");
}

TEST(DeviceClockTest, AComputerClockOutsideTheRangeFailsToo) {
  const ScopedTimeZone zone(kUtc);
  // The drive's clock is in range, so the failure comes from the computer's time, one second
  // before the epoch.
  const DeviceClockText result = FormatDeviceClock(DriveClock({2013, 5, 1, 0, 3, 7}), -1);
  ASSERT_TRUE(result.failure.has_value());
  EXPECT_EQ(*result.failure, ClockFailure::kTimeOutOfRange);
}

TEST(ClockFailureTextTest, NamesTheKindOfFailure) {
  EXPECT_EQ(ClockFailureText(ClockFailure::kMonthOutOfRange),
            "時刻の変換に失敗しました。(不明なエラー: 月が範囲外です)");
  EXPECT_EQ(ClockFailureText(ClockFailure::kTimeOutOfRange),
            "時刻の変換に失敗しました。(無効なパラメーター: 1970年から3000年までの範囲外です)");
  const ClockFailure fields[] = {ClockFailure::kYearOutOfRange,   ClockFailure::kMonthOutOfRange,
                                 ClockFailure::kDayOutOfRange,    ClockFailure::kHourOutOfRange,
                                 ClockFailure::kMinuteOutOfRange, ClockFailure::kSecondOutOfRange};
  // A set drops duplicates, so two fields sharing one text would leave fewer than six.
  std::set<std::string> texts;
  for (ClockFailure failure : fields) {
    EXPECT_TRUE(IsFieldOutOfRange(failure));
    EXPECT_NE(ClockFailureText(failure).find("不明なエラー"), std::string::npos);
    texts.insert(ClockFailureText(failure));
  }
  EXPECT_EQ(texts.size(), 6u);  // each names its own field
  EXPECT_FALSE(IsFieldOutOfRange(ClockFailure::kTimeOutOfRange));
}

}  // namespace
}  // namespace orsel
