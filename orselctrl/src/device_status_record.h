// The 36-byte device status; only the lock byte carries meaning.
#pragma once

#include <array>
#include <cstdint>

#include "lock_state.h"

namespace orsel::vdrive {

// Keeps the lock state and the level-2 password flag together in one byte of a 36-byte array and
// reads both back from there. The remaining bytes stay zero from the initializer. The constructor
// fills the byte, and there is no setter.
class DeviceStatusRecord {
 public:
  static constexpr std::size_t kSize = 36;
  static constexpr std::size_t kLockByte = 33;
  static constexpr uint8_t kLevel2PasswordBit = 0x40;

  DeviceStatusRecord(vdrive::LockState lockState, bool level2PasswordSet) {
    bytes_[kLockByte] =
        static_cast<uint8_t>(WireValue(lockState) | (level2PasswordSet ? kLevel2PasswordBit : 0));
  }

  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

  vdrive::LockState LockState() const {
    return static_cast<vdrive::LockState>(bytes_[kLockByte] & kLockStateMask);
  }
  bool Level2PasswordSet() const { return (bytes_[kLockByte] & kLevel2PasswordBit) != 0; }

 private:
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace orsel::vdrive
