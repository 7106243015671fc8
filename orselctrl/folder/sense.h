// What a failed drive operation reports: an errno-style number from the host
// side, or SCSI sense data from the drive itself.
#pragma once

#include <cstdint>
#include <optional>

namespace orsel::vdrive {

struct DriveError {
  uint32_t errorCode = 0;  // 0: the sense bytes describe the failure
  uint8_t senseKey = 0;
  uint8_t asc = 0;
  uint8_t ascq = 0;

  static constexpr DriveError Errno(int code) { return DriveError{static_cast<uint32_t>(code), 0, 0, 0}; }
  static constexpr DriveError Sense(uint8_t key, uint8_t asc, uint8_t ascq) {
    return DriveError{0, key, asc, ascq};
  }
  bool operator==(const DriveError&) const = default;
};

// Empty when the operation was done.
using MaybeError = std::optional<DriveError>;

namespace sense {
inline constexpr uint8_t kNotReady = 0x02;
inline constexpr uint8_t kIllegalRequest = 0x05;
inline constexpr uint8_t kDataProtect = 0x07;

// Wrong level-1 key.
inline constexpr DriveError kAuthenticationFailed = DriveError::Sense(kIllegalRequest, 0x74, 0x40);
// The security set-up stands in the way (reset or re-layout of a secured drive), or the key is lost.
inline constexpr DriveError kSecurityError = DriveError::Sense(kDataProtect, 0x74, 0x00);
// The drive is locked.
inline constexpr DriveError kAccessNotAuthorized = DriveError::Sense(kDataProtect, 0x74, 0x71);
// The operation does not fit the drive's state (nothing to authenticate against, ...).
inline constexpr DriveError kCommandSequenceError = DriveError::Sense(kIllegalRequest, 0x2C, 0x00);
// An argument or a clock field out of range.
inline constexpr DriveError kInvalidFieldInCdb = DriveError::Sense(kIllegalRequest, 0x24, 0x00);
// Area entries that are not whole records, or too many.
inline constexpr DriveError kParameterListLengthError = DriveError::Sense(kIllegalRequest, 0x1A, 0x00);
// Area entries outside the capacity, empty or overlapping.
inline constexpr DriveError kInvalidFieldInParameterList = DriveError::Sense(kIllegalRequest, 0x26, 0x00);
}  // namespace sense

}  // namespace orsel::vdrive
