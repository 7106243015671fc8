// The 8-byte error record: the error number in host byte order, then the
// sense key, ASC and ASCQ.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "sense.h"

namespace orsel::vdrive {

class ErrorInfoRecord {
 public:
  static constexpr std::size_t kSize = 8;

  explicit ErrorInfoRecord(const DriveError& error) {
    std::memcpy(bytes_.data(), &error.errorCode, sizeof error.errorCode);
    bytes_[4] = error.senseKey;
    bytes_[5] = error.asc;
    bytes_[6] = error.ascq;
  }

  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

 private:
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace orsel::vdrive
