// The drive's lock states, as the low three bits of the status record's lock
// byte carry them. The programs name the same wire values on their side.
#pragma once

#include <cstdint>
#include <optional>

namespace orsel::vdrive {

enum class LockState : uint8_t {
  kUnsecured = 0,     // no key: no authentication needed
  kKeyPending = 1,    // key set, in force from the next reconnect
  kLevel2Locked = 2,  // locked, only the level-2 password opens it
  kLocked = 3,        // locked, the level-1 password opens it
  kUnlocked = 4,
  kLost = 5,  // the key is gone
  // Reached only through orsel-vdrive; locked like kLocked.
  kOtherLocked6 = 6,
  kOtherLocked7 = 7,
};

inline constexpr uint8_t kLockStateMask = 0x07;

constexpr uint8_t WireValue(LockState state) {
  return static_cast<uint8_t>(state);
}

// Empty for a value the three bits cannot hold.
constexpr std::optional<LockState> LockStateFromWire(uint8_t value) {
  if (value > kLockStateMask) return std::nullopt;
  return static_cast<LockState>(value);
}

}  // namespace orsel::vdrive
