// The 7-byte UTC clock that ORSEL_SetCurrentTime sends to the drive.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>

#include "device/big_endian.h"

namespace orsel {

class ClockRecord {
 public:
  static constexpr uint32_t kSize = 7;

  // From calendar fields broken down in UTC (struct tm conventions).
  static ClockRecord FromUtc(const std::tm& utc);
  // The given instant broken down in UTC; empty when the C library cannot
  // break it down, so that no record is built from undefined fields.
  static std::optional<ClockRecord> FromTime(std::time_t instant);

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

  uint16_t Year() const { return GetBigEndian16(&bytes_[0]); }
  uint8_t Month() const { return bytes_[2]; }
  uint8_t Day() const { return bytes_[3]; }
  uint8_t Hour() const { return bytes_[4]; }
  uint8_t Minute() const { return bytes_[5]; }
  uint8_t Second() const { return bytes_[6]; }

 private:
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace orsel
