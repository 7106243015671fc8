// The drive's status record as ORSEL_GetDeviceStatus fills it.
#pragma once

#include <array>
#include <cstdint>

#include "text/translation.h"

namespace orsel {

// Bits 0-2 of the status's lock byte. The library keeps an enum of its own
// with the same names. 0 and 1 both need no authentication (the drive tells
// them apart, the programs do not); 6 and 7 the programs treat by number.
enum class LockState : uint8_t {
  kUnsecured = 0,     // no key: no authentication needed
  kKeyPending = 1,    // key set, in force from the next reconnect
  kLevel2Locked = 2,  // waits for the level-2 password
  kLocked = 3,        // waits for the level-1 password
  kUnlocked = 4,
  kLost = 5,  // the key is gone
  kOtherLocked6 = 6,
  kOtherLocked7 = 7,
};

// What both programs say of a lost drive.
inline constexpr orsel::SourceText kDriveLostText = TR_NOOP("Orselドライブが失われました。");

// 6 and 7.
inline bool IsOtherLocked(LockState state) {
  return static_cast<uint8_t>(state) > static_cast<uint8_t>(LockState::kLost);
}

class DeviceStatus {
 public:
  static constexpr uint32_t kSize = 36;

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

  uint8_t LockByte() const { return bytes_[kLockByte]; }
  void SetLockByte(uint8_t value) { bytes_[kLockByte] = value; }

  orsel::LockState LockState() const { return static_cast<orsel::LockState>(LockByte() & 0x07); }
  bool Level2PasswordSet() const { return (LockByte() & 0x40) != 0; }

  // What a successful ORSEL_Logout does to the lock state (it becomes
  // kLevel2Locked), applied to this copy; the bits the drive owns are kept.
  void MarkLoggedOut() { SetLockByte(static_cast<uint8_t>((LockByte() & ~0x05) | 0x02)); }

 private:
  static constexpr std::size_t kLockByte = 33;
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace orsel
