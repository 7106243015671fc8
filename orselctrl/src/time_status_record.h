// The 28-byte time status: drive clock (UTC) and erase-period counters.
#pragma once

#include <array>
#include <cstdint>

#include "byte_order.h"
#include "civil_time.h"

namespace orsel::vdrive {

// Holds the record in its final byte layout and converts on each access, so Bytes() needs no
// packing step. Bytes that no setter touches, namely 1, 9 to 17 and 26 to 27, stay zero.
class TimeStatusRecord {
 public:
  static constexpr std::size_t kSize = 28;
  static constexpr uint8_t kClockInvalidBit = 0x40;
  static constexpr uint8_t kExpiredBit = 0x80;

  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

  uint8_t TimeFlags() const { return bytes_[0]; }
  bool ClockInvalid() const { return (bytes_[0] & kClockInvalidBit) != 0; }
  bool Expired() const { return (bytes_[0] & kExpiredBit) != 0; }
  void SetClockInvalid(bool invalid) { SetFlag(kClockInvalidBit, invalid); }
  void SetExpired(bool expired) { SetFlag(kExpiredBit, expired); }

  CivilTime Clock() const {
    // No range is checked: a fresh record gives year, month and day 0.
    return CivilTime{
        static_cast<int>(GetField<2, 2>(bytes_)), bytes_[4], bytes_[5], bytes_[6], bytes_[7], bytes_[8]};
  }
  // Leaves the clock-invalid flag as it is; callers set that separately. The casts keep only the
  // low bits, so the year must fit 16 bits and the other parts 8.
  void SetClock(const CivilTime& time) {
    SetField<2, 2>(bytes_, static_cast<uint16_t>(time.year));
    bytes_[4] = static_cast<uint8_t>(time.month);
    bytes_[5] = static_cast<uint8_t>(time.day);
    bytes_[6] = static_cast<uint8_t>(time.hour);
    bytes_[7] = static_cast<uint8_t>(time.minute);
    bytes_[8] = static_cast<uint8_t>(time.second);
  }

  uint32_t ElapsedSeconds() const { return static_cast<uint32_t>(GetField<18, 4>(bytes_)); }
  void SetElapsedSeconds(uint32_t value) { SetField<18, 4>(bytes_, value); }
  uint32_t ErasePeriodSeconds() const { return static_cast<uint32_t>(GetField<22, 4>(bytes_)); }
  void SetErasePeriodSeconds(uint32_t value) { SetField<22, 4>(bytes_, value); }

 private:
  void SetFlag(uint8_t bit, bool on) {
    // Changes one bit and keeps the others: clearing 0x40 in 0xC0 leaves 0x80.
    bytes_[0] = static_cast<uint8_t>(on ? (bytes_[0] | bit) : (bytes_[0] & ~bit));
  }

  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace orsel::vdrive
