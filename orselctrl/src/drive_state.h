// Everything a virtual drive keeps between calls; the drive file holds one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "area_entry_record.h"
#include "operation.h"
#include "sense.h"

namespace orsel::vdrive {

// The next `remaining` calls of `operation` fail with `error`.
struct ScriptedFailure {
  Operation operation = Operation::kGetDeviceStatus;
  uint32_t remaining = 0;
  DriveError error;
  bool operator==(const ScriptedFailure&) const = default;
};

namespace lock_state {
inline constexpr uint8_t kUnsecured = 0;     // no key
inline constexpr uint8_t kKeyPending = 1;    // key set, not yet in force until the drive reconnects
inline constexpr uint8_t kLevel2Locked = 2;  // locked, only the level-2 password opens it
inline constexpr uint8_t kLocked = 3;        // locked, the level-1 password opens it
inline constexpr uint8_t kUnlocked = 4;
inline constexpr uint8_t kLost = 5;  // the key is gone
inline constexpr uint8_t kMax = 7;
}  // namespace lock_state

inline constexpr uint64_t kDefaultTotalSectors = 7'864'320;

struct DriveState {
  uint64_t totalSectors = kDefaultTotalSectors;
  std::vector<AreaEntryRecord> areas{AreaEntryRecord::Unallocated()};
  uint8_t lockState = lock_state::kUnsecured;
  bool level2PasswordSet = false;
  bool encryption = false;
  std::string keyHash;  // Argon2id string of the level-1 key; empty when there is no key
  uint8_t retryLimit = 0;
  uint32_t failedAttempts = 0;
  uint32_t erasePeriodSeconds = 0;
  uint32_t idleLockPeriodSeconds = 0;
  bool expired = false;
  int64_t lastAccess = 0;  // system time of the last access, seconds since 1970
  bool clockValid = false;
  int64_t clockOffset = 0;  // drive clock minus system time, seconds
  std::vector<ScriptedFailure> scriptedFailures;

  bool HasKey() const { return !keyHash.empty(); }
  bool operator==(const DriveState&) const = default;
};

// A drive as it leaves the factory: no layout, no key, clock not set unless asked.
DriveState NewDriveState(uint64_t totalSectors, bool clockValid, int64_t now);

}  // namespace orsel::vdrive
