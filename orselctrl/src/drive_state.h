// Everything a virtual drive keeps between calls; the drive file holds one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "area_entry_record.h"
#include "lock_state.h"
#include "operation.h"
#include "sense.h"

namespace orsel::vdrive {

// After `after` more calls of `operation` have passed, the next `remaining`
// fail with `error`. Only test builds act on them.
struct ScriptedFailure {
  Operation operation = Operation::kGetDeviceStatus;
  uint32_t remaining = 0;
  DriveError error;
  uint32_t after = 0;
  bool operator==(const ScriptedFailure&) const = default;
};

inline constexpr uint64_t kDefaultTotalSectors = 7'864'320;

struct DriveState {
  uint64_t totalSectors = kDefaultTotalSectors;
  std::vector<AreaEntryRecord> areas{AreaEntryRecord::Unallocated()};
  LockState lockState = LockState::kUnsecured;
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
