// The drive clock's seven bytes (big-endian year, month, day, hour, minute,
// second, in UTC) as seconds since 1970, for comparing two readings.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "records.h"

namespace orselctrl::conformance {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
inline int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

inline unsigned DaysInMonth(unsigned year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The clock at `offset`, or nothing when its fields are no time the
// programs can show (years 1970 to 9999).
inline std::optional<int64_t> ClockSeconds(const Bytes& bytes, std::size_t offset) {
  const auto year = static_cast<unsigned>(BigEndian(bytes, offset, 2));
  const unsigned month = bytes.at(offset + 2), day = bytes.at(offset + 3);
  const unsigned hour = bytes.at(offset + 4), minute = bytes.at(offset + 5), second = bytes.at(offset + 6);
  if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  return DaysFromCivil(year, month, day) * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

inline std::string ClockText(const Bytes& bytes, std::size_t offset) {
  char text[48];
  // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text this format can give
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u UTC",
                static_cast<unsigned>(BigEndian(bytes, offset, 2)), bytes.at(offset + 2),
                bytes.at(offset + 3), bytes.at(offset + 4), bytes.at(offset + 5), bytes.at(offset + 6));
  return text;
}

}  // namespace orselctrl::conformance
