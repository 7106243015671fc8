// The 7-byte clock record sent to set the drive clock (UTC).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "byte_order.h"
#include "civil_time.h"

namespace orsel::vdrive {

class ClockRecord {
 public:
  static constexpr std::size_t kSize = 7;

  static ClockRecord FromBytes(std::span<const uint8_t, kSize> bytes) {
    ClockRecord record;
    std::copy(bytes.begin(), bytes.end(), record.bytes_.begin());
    return record;
  }

  CivilTime Time() const {
    return CivilTime{
        static_cast<int>(GetField<0, 2>(bytes_)), bytes_[2], bytes_[3], bytes_[4], bytes_[5], bytes_[6]};
  }

 private:
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace orsel::vdrive
