// The drive's clock and erase-period counters as ORSEL_GetTimeStatus fills them.
#pragma once

#include <array>
#include <cstdint>

#include "device/big_endian.h"

namespace orsel {

// Keeps the record as its raw bytes and decodes on each call, so what is written through data()
// shows at once in the accessors. Bytes 1, 9 to 17, 26 and 27 have no accessor of their own.
class TimeStatus {
 public:
  static constexpr uint32_t kSize = 28;
  static constexpr uint8_t kClockInvalidBit = 0x40;
  static constexpr uint8_t kExpiredBit = 0x80;

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

  uint8_t TimeFlags() const { return bytes_[0]; }
  // Replaces the whole byte; to change one flag and keep the other, start from TimeFlags().
  void SetTimeFlags(uint8_t value) { bytes_[0] = value; }
  bool ClockInvalid() const { return (TimeFlags() & kClockInvalidBit) != 0; }
  bool Expired() const { return (TimeFlags() & kExpiredBit) != 0; }

  // The drive clock, in UTC. Not meaningful while ClockInvalid() is set.
  uint16_t Year() const { return GetBigEndian16(&bytes_[2]); }
  uint8_t Month() const { return bytes_[4]; }
  uint8_t Day() const { return bytes_[5]; }
  uint8_t Hour() const { return bytes_[6]; }
  uint8_t Minute() const { return bytes_[7]; }
  uint8_t Second() const { return bytes_[8]; }
  // Stores the values unchecked and leaves the flags alone, so ClockInvalid() stays as it was.
  void SetClock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second) {
    PutBigEndian16(&bytes_[2], year);
    bytes_[4] = month;
    bytes_[5] = day;
    bytes_[6] = hour;
    bytes_[7] = minute;
    bytes_[8] = second;
  }

  uint32_t ElapsedSeconds() const { return GetBigEndian32(&bytes_[18]); }
  void SetElapsedSeconds(uint32_t value) { PutBigEndian32(&bytes_[18], value); }
  // 0 means automatic erasure is off.
  uint32_t ErasePeriodSeconds() const { return GetBigEndian32(&bytes_[22]); }
  void SetErasePeriodSeconds(uint32_t value) { PutBigEndian32(&bytes_[22], value); }

 private:
  // Zeroed, so a new record has both flags clear and an erase period of 0.
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace orsel
