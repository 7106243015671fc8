/*
 * Checks the remaining-time text at three levels: the split into days, hours and minutes, the
 * choice between no text, expired and time left, and the reading of the counters from raw record
 * bytes. The first two set the counters through the record's setters, the last writes the bytes
 * itself.
 */
#include "auth/rules/remaining_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

namespace auth {
namespace {

// The two counters have the same type, so a row with them swapped still compiles; the period comes
// first.
struct RemainingCase {
  const char* name;
  uint32_t erasePeriod;
  uint32_t elapsed;
  const char* expected;
};

constexpr uint32_t kDay = 86400;
constexpr uint32_t kHour = 3600;
constexpr uint32_t kMinute = 60;

// In the row one second past a day, a wrapped subtraction would show "49710 日 6 時間 28 分" instead
// of "0 分". The largest period gives that text rightly: 4294967295 seconds hold 49710 days, and
// the 23295 left over make 6 hours and 28 minutes, with 15 seconds dropped.
const RemainingCase kRemainingCases[] = {
    {"nothing left", 600, 600, "0 分"},
    {"under a minute", 100, 41, "0 分"},
    {"seconds are dropped", 2 * kMinute + 59, 0, "2 分"},
    {"one hour: no day piece", kHour, 0, "1 時間 0 分"},
    {"one day: no hour piece", kDay, 0, "1 日 0 分"},
    {"every piece", kDay + kHour + kMinute + 1, 0, "1 日 1 時間 1 分"},
    {"elapsed counts down", 3 * kDay, kDay + 30 * kMinute, "1 日 23 時間 30 分"},
    {"elapsed beyond the period never goes below zero", kDay, kDay + 1, "0 分"},
    {"elapsed beyond a period near the top", 5, UINT32_MAX, "0 分"},
    {"largest period", UINT32_MAX, 0, "49710 日 6 時間 28 分"},
};

class RemainingTimeTest : public ::testing::TestWithParam<RemainingCase> {};

TEST_P(RemainingTimeTest, FormatsDaysHoursAndMinutes) {
  const RemainingCase& c = GetParam();
  orsel::TimeStatus status;
  status.SetErasePeriodSeconds(c.erasePeriod);
  status.SetElapsedSeconds(c.elapsed);
  EXPECT_EQ(FormatRemainingTime(status), c.expected);
}

// Names of parameterised tests may hold only ASCII letters, digits and underscores, so any other
// character becomes an underscore: "one hour: no day piece" turns into one_hour__no_day_piece. Two
// rows must not end up with the same name, or the suite cannot be registered.
INSTANTIATE_TEST_SUITE_P(Cases, RemainingTimeTest, ::testing::ValuesIn(kRemainingCases),
                         [](const auto& info) {
                           std::string name;
                           // The cast is needed because std::isalnum is undefined for negative
                           // values, which a plain char may hold.
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// What the dialog's remaining-time text shows for each record: nothing to
// write with erasure off, whatever the flags; "期限切れ" once the drive says
// so, whatever the counters; else the time left.
TEST(RemainingTimeTextTest, OffWritesNothingAndTheExpiredFlagWins) {
  struct Case {
    const char* name;
    uint32_t erasePeriod, elapsed;
    uint8_t flags;
    // Empty when the dialog should leave its control untouched, which is not the same as an empty
    // string.
    std::optional<std::string> text;
  };
  // The flags and counters are set to disagree in several rows, to show which one decides. A full
  // day left with the expired bit reads as expired, while a minute past the period without that
  // bit still gives "0 分".
  const Case cases[] = {
      {.name = "counting down", .erasePeriod = 3 * kDay, .elapsed = kDay, .flags = 0, .text = "2 日 0 分"},
      {.name = "expired, whatever the counters",
       .erasePeriod = kDay,
       .elapsed = 0,
       .flags = orsel::TimeStatus::kExpiredBit,
       .text = "期限切れ"},
      {.name = "erasure off", .erasePeriod = 0, .elapsed = 0, .flags = 0, .text = std::nullopt},
      {.name = "erasure off, even when expired",
       .erasePeriod = 0,
       .elapsed = 5,
       .flags = orsel::TimeStatus::kExpiredBit,
       .text = std::nullopt},
      {.name = "elapsed beyond the period without the flag",
       .erasePeriod = kDay,
       .elapsed = kDay + kMinute,
       .flags = 0,
       .text = "0 分"},
      {.name = "clock invalid: the counters still count",
       .erasePeriod = kHour,
       .elapsed = 0,
       .flags = orsel::TimeStatus::kClockInvalidBit,
       .text = "1 時間 0 分"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::TimeStatus status;
    status.SetTimeFlags(c.flags);
    status.SetErasePeriodSeconds(c.erasePeriod);
    status.SetElapsedSeconds(c.elapsed);
    EXPECT_EQ(RemainingTimeText(status), c.text);
  }
}

// The counters are read big-endian from the record as the drive filled it,
// and the flags play no part in the text.
TEST(RemainingTimeRecordTest, ReadsTheCountersFromTheRecordBytes) {
  orsel::TimeStatus status;
  status.data()[0] = orsel::TimeStatus::kExpiredBit | orsel::TimeStatus::kClockInvalidBit;
  const uint8_t elapsed[] = {0x00, 0x00, 0x0E, 0x10};  // 3600
  const uint8_t period[] = {0x00, 0x01, 0x5F, 0x90};   // 90000
  // Elapsed time occupies four bytes from offset 18 and the period the four from offset 22.
  std::copy(std::begin(elapsed), std::end(elapsed), status.data() + 18);
  std::copy(std::begin(period), std::end(period), status.data() + 22);
  // 90000 - 3600 leaves 86400, exactly one day. With the two fields mixed up, elapsed would exceed
  // the period and the text would be "0 分".
  EXPECT_EQ(FormatRemainingTime(status), "1 日 0 分");
}

}  // namespace
}  // namespace auth
