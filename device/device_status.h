// The drive's status record as ORSEL_GetDeviceStatus fills it.
#pragma once

#include <array>
#include <cstdint>

namespace orsel {

class DeviceStatus {
 public:
  static constexpr uint32_t size = 36;

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  const std::array<uint8_t, size>& bytes() const { return bytes_; }

  uint8_t lockByte() const { return bytes_[kLockByte]; }
  void SetLockByte(uint8_t value) { bytes_[kLockByte] = value; }

  uint8_t lockState() const { return lockByte() & 0x07; }
  bool level2PasswordSet() const { return (lockByte() & 0x40) != 0; }

  // What a successful ORSEL_Logout does to the lock state (it becomes 2),
  // applied to this copy; the bits the drive owns are kept.
  void MarkLoggedOut() { SetLockByte(static_cast<uint8_t>((lockByte() & ~0x05) | 0x02)); }

 private:
  static constexpr std::size_t kLockByte = 33;
  std::array<uint8_t, size> bytes_{};
};

}  // namespace orsel
