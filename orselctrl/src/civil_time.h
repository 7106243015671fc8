// UTC calendar time for the drive clock, converted without the C library's
// time zone machinery so the result never depends on TZ.
#pragma once

#include <cstdint>
#include <optional>

namespace orsel::vdrive {

struct CivilTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const CivilTime&) const = default;
};

inline constexpr int kMinClockYear = 1970;
inline constexpr int kMaxClockYear = 9999;

// Seconds since 1970-01-01 00:00:00 UTC; empty when a field is out of range
// (year 1970-9999, a day that exists in its month, 24-hour time).
std::optional<int64_t> SecondsSinceEpoch(const CivilTime& time);

// The breakdown of a count of seconds since 1970 (negative counts too).
CivilTime CivilTimeAt(int64_t secondsSinceEpoch);

}  // namespace orsel::vdrive
