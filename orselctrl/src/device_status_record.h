// The 36-byte device status; only the lock byte carries meaning.
#pragma once

#include <array>
#include <cstdint>

namespace orsel::vdrive {

class DeviceStatusRecord {
 public:
  static constexpr std::size_t kSize = 36;
  static constexpr std::size_t kLockByte = 33;
  static constexpr uint8_t kLockStateMask = 0x07;
  static constexpr uint8_t kLevel2PasswordBit = 0x40;

  DeviceStatusRecord(uint8_t lockState, bool level2PasswordSet) {
    bytes_[kLockByte] =
        static_cast<uint8_t>((lockState & kLockStateMask) | (level2PasswordSet ? kLevel2PasswordBit : 0));
  }

  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

  uint8_t LockState() const { return bytes_[kLockByte] & kLockStateMask; }
  bool Level2PasswordSet() const { return (bytes_[kLockByte] & kLevel2PasswordBit) != 0; }

 private:
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace orsel::vdrive
