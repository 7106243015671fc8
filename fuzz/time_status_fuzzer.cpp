// The time status as the library fills it, shown as the drive clock text at a
// `now` that also comes from the input, in zones with fixed offsets on both
// sides of UTC and in zones with daylight saving time. In the fixed zones the
// text (or the failure) is checked against an independent computation.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "device/big_endian.h"
#include "device/device_clock.h"
#include "device/time_status.h"
#include "fuzz_check.h"

namespace orsel::fuzz {
namespace {

struct Zone {
  const char* tz;
  std::optional<long> fixedOffset;  // seconds east of UTC, for zones without daylight saving time
};

constexpr std::array<Zone, 5> kZones = {{
    {"UTC0", 0},
    {"JST-9", 9 * 3600},
    {"<-0330>3:30", -(3 * 3600 + 30 * 60)},
    {"EST5EDT,M3.2.0,M11.1.0", std::nullopt},
    {"NZST-12NZDT,M9.5.0,M4.1.0/3", std::nullopt},
}};

constexpr std::time_t kLatestInstant = 32535215999;  // 3000-12-31 23:59:59 UTC

void UseZone(const char* tz) {
  static std::string current;
  if (current == tz) return;
  current = tz;
  setenv("TZ", tz, 1);
  tzset();
}

std::optional<ClockFailure> FieldFailure(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1900) return ClockFailure::kYearOutOfRange;
  if (month < 1 || month > 12) return ClockFailure::kMonthOutOfRange;
  if (day < 1 || day > 31) return ClockFailure::kDayOutOfRange;
  if (hour > 23) return ClockFailure::kHourOutOfRange;
  if (minute > 59) return ClockFailure::kMinuteOutOfRange;
  if (second > 59) return ClockFailure::kSecondOutOfRange;
  return std::nullopt;
}

std::time_t UtcInstant(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return timegm(&tm);
}

bool InRange(std::time_t instant) {
  return instant >= 0 && instant <= kLatestInstant;
}

std::string ClockText(std::time_t utcInstant) {
  std::tm tm{};
  if (gmtime_r(&utcInstant, &tm) == nullptr) return "(no breakdown)";
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

// A zone at a fixed distance from UTC: the drive's fields taken as local
// time must lie in range, so must `now`, and the text is the drive clock
// moved by that distance.
DeviceClockText ExpectedInFixedZone(const TimeStatus& status, std::time_t now, long offset) {
  const int year = status.Year(), month = status.Month(), day = status.Day();
  const int hour = status.Hour(), minute = status.Minute(), second = status.Second();
  if (auto failure = FieldFailure(year, month, day, hour, minute, second)) return {"", failure};
  const std::time_t driveUtc = UtcInstant(year, month, day, hour, minute, second);
  if (!InRange(driveUtc - offset)) return {"", ClockFailure::kTimeOutOfRange};

  std::tm nowUtc{};
  if (gmtime_r(&now, &nowUtc) == nullptr) return {"", ClockFailure::kTimeOutOfRange};
  if (auto failure = FieldFailure(nowUtc.tm_year + 1900, nowUtc.tm_mon + 1, nowUtc.tm_mday, nowUtc.tm_hour,
                                  nowUtc.tm_min, nowUtc.tm_sec)) {
    return {"", failure};
  }
  if (!InRange(now - offset)) return {"", ClockFailure::kTimeOutOfRange};
  return {ClockText(driveUtc + offset), std::nullopt};
}

bool LooksLikeClockText(const std::string& text) {
  static const char kPattern[] = "dddd/dd/dd dd:dd:dd";
  if (text.size() != sizeof kPattern - 1) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return false;
  }
  return true;
}

void CheckClockText(const Zone& zone, const TimeStatus& status, std::time_t now) {
  UseZone(zone.tz);
  const DeviceClockText shown = FormatDeviceClock(status, now);
  if (status.ClockInvalid()) {
    Expect(!shown.failure && shown.text == "時刻が不正です。", "invalid clock text");
    return;
  }
  if (shown.failure) {
    Expect(shown.text.empty(), "no text with a failure");
    Expect(!ClockFailureText(*shown.failure).empty(), "every failure has a text");
  } else {
    Expect(LooksLikeClockText(shown.text), "clock text format");
  }
  if (zone.fixedOffset) {
    const DeviceClockText expected = ExpectedInFixedZone(status, now, *zone.fixedOffset);
    if (shown.failure != expected.failure || shown.text != expected.text) {
      std::fprintf(stderr, "TZ=%s now=%lld: shown \"%s\" failure %d, expected \"%s\" failure %d\n", zone.tz,
                   static_cast<long long>(now), shown.text.c_str(), shown.failure ? int(*shown.failure) : -1,
                   expected.text.c_str(), expected.failure ? int(*expected.failure) : -1);
      Expect(false, "clock text in a fixed zone");
    }
  }
}

}  // namespace
}  // namespace orsel::fuzz

// Input: zone choice (1 byte), now (big-endian signed 64 bits), the 28-byte
// record; missing bytes read as 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace orsel::fuzz;
  std::array<uint8_t, 1 + 8 + orsel::TimeStatus::kSize> input{};
  std::memcpy(input.data(), data, std::min(size, input.size()));
  const Zone& zone = kZones[input[0] % kZones.size()];
  const auto now = static_cast<std::time_t>(orsel::GetBigEndian64(&input[1]));
  orsel::TimeStatus status;
  std::memcpy(status.data(), &input[9], orsel::TimeStatus::kSize);
  CheckClockText(zone, status, now);
  return 0;
}
