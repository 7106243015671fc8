/*
 * Packs a UTC calendar time into the drive's clock bytes, either from given fields or from an
 * instant broken down first.
 */
#include "device/clock_record.h"

namespace orsel {

ClockRecord ClockRecord::FromUtc(const std::tm& utc) {
  ClockRecord record;
  // struct tm counts years from 1900 and months from 0: 124 becomes 2024, stored as 07 E8.
  PutBigEndian16(&record.bytes_[0], static_cast<uint16_t>(utc.tm_year + 1900));
  record.bytes_[2] = static_cast<uint8_t>(utc.tm_mon + 1);
  record.bytes_[3] = static_cast<uint8_t>(utc.tm_mday);
  record.bytes_[4] = static_cast<uint8_t>(utc.tm_hour);
  record.bytes_[5] = static_cast<uint8_t>(utc.tm_min);
  record.bytes_[6] = static_cast<uint8_t>(utc.tm_sec);
  return record;
}

std::optional<ClockRecord> ClockRecord::FromTime(std::time_t instant) {
  std::tm utc{};
  if (gmtime_r(&instant, &utc) == nullptr) return std::nullopt;
  return FromUtc(utc);
}

}  // namespace orsel
