// The drive's lock states (the low three bits of the status's lock byte) as
// Settings acts on them, and the refusal it shows for a drive not unlocked.
#pragma once

#include <cstdint>

namespace settings {

inline constexpr uint8_t kLockStateNoAuthentication = 0;
inline constexpr uint8_t kLockStateLevel2Locked = 2;
inline constexpr uint8_t kLockStateLocked = 3;
inline constexpr uint8_t kLockStateUnlocked = 4;
inline constexpr uint8_t kLockStateDriveLost = 5;

inline constexpr const char* kNotUnlockedText = "Orselがアンロック状態ではありません。";

}  // namespace settings
