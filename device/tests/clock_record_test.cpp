/*
 * Checks how the drive's 7-byte clock record is made from broken-down UTC fields and from a
 * time_t, both against the same expected bytes.
 */
#include "device/clock_record.h"

#include <gtest/gtest.h>

#include <limits>

#include "device/tests/scoped_time_zone.h"

namespace orsel {
namespace {

constexpr std::array<uint8_t, ClockRecord::kSize> kMayFirst2013 = {0x07, 0xDD, 0x05, 0x01, 0x00, 0x03, 0x07};

TEST(ClockRecordTest, FromUtcFieldsUsesTheFullYearAndOneBasedMonth) {
  std::tm utc{};
  // std::tm counts years from 1900 and months from 0: 113 is 2013, stored big-endian as 0x07 0xDD,
  // and month 4 is May.
  utc.tm_year = 113;
  utc.tm_mon = 4;
  utc.tm_mday = 1;
  utc.tm_hour = 0;
  utc.tm_min = 3;
  utc.tm_sec = 7;
  const ClockRecord record = ClockRecord::FromUtc(utc);
  EXPECT_EQ(record.Bytes(), kMayFirst2013);
  EXPECT_EQ(record.Year(), 2013);
  EXPECT_EQ(record.Month(), 5);
}

TEST(ClockRecordTest, FromTimeBreaksTheInstantDownInUtcWhateverTheZone) {
  const ScopedTimeZone zone("JST-9");
  // 2013-05-01 00:03:07 UTC, 09:03:07 local.
  const auto record = ClockRecord::FromTime(1367366587);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->Bytes(), kMayFirst2013);
}

TEST(ClockRecordTest, FromTimeRefusesAnInstantTheCLibraryCannotBreakDown) {
  // With a 64-bit time_t the year of this instant does not fit the int in std::tm.
  EXPECT_FALSE(ClockRecord::FromTime(std::numeric_limits<std::time_t>::max()).has_value());
}

}  // namespace
}  // namespace orsel
