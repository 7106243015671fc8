// The 8-byte error record: the error number in host byte order, then the
// sense key, ASC and ASCQ.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "sense.h"

namespace orsel::vdrive {

class ErrorInfoRecord {
 public:
  static constexpr std::size_t kSize = 8;

  explicit ErrorInfoRecord(const DriveError& error) {
    const auto code = std::bit_cast<std::array<uint8_t, 4>>(error.errorCode);
    std::copy(code.begin(), code.end(), bytes_.begin());
    bytes_[4] = error.senseKey;
    bytes_[5] = error.asc;
    bytes_[6] = error.ascq;
  }

  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

 private:
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace orsel::vdrive
