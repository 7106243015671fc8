// The behaviour of a virtual Orsel drive over its stored state: what each
// operation answers and how it changes the drive. Time is given from outside
// (seconds since 1970), so the drive works from the real clock without any
// process of its own: each call first catches up with the time that passed.
#pragma once

#include <cstdint>
#include <span>

#include "area_table_record.h"
#include "auth_key_hash.h"
#include "clock_record.h"
#include "device_status_record.h"
#include "drive_state.h"
#include "operation.h"
#include "sense.h"
#include "time_status_record.h"

namespace orsel::vdrive {

class VirtualDrive {
 public:
  VirtualDrive(DriveState& state, int64_t now) : state_(state), now_(now) {}

  // Automatic erasure and idle lock for the time since the last access.
  void CatchUpWithTime();
  // Fails the call when `orsel-vdrive fail` scripted a failure for it.
  MaybeError TakeScriptedFailure(Operation operation);

  DeviceStatusRecord Status() const;
  AreaTableRecord AreaTable() const;
  TimeStatusRecord TimeStatus() const;
  // Seconds since the last access, as the time status counts them.
  uint32_t ElapsedSeconds() const;

  MaybeError SetCurrentTime(const ClockRecord& clock);
  MaybeError SetAreas(std::span<const uint8_t> entries);
  MaybeError ResetAreas();
  MaybeError SetEncryption();
  MaybeError ClearEncryption();
  MaybeError SetAuthKey(AuthKeyBytes key, uint32_t retryLimit);
  MaybeError ChangeAuthKey(AuthKeyBytes newKey, AuthKeyBytes currentKey, uint32_t retryLimit);
  MaybeError Authenticate(AuthKeyBytes key);
  MaybeError Logout();
  MaybeError SetErasePeriod(uint32_t seconds);
  MaybeError SetIdleLockPeriod(uint32_t seconds);
  MaybeError Reconnect();

  // Service settings of orsel-vdrive, for trying the programs' rarer paths.
  // State 5 also discards the key, as a lost drive has none.
  void ForceLockState(uint8_t lockState);
  void SetLevel2Password(bool set) { state_.level2PasswordSet = set; }
  void SetClockInvalid(bool invalid) { state_.clockValid = !invalid; }
  void SetElapsedSeconds(uint32_t seconds) { state_.lastAccess = now_ - seconds; }
  // times 0 removes the script for the operation.
  void ScriptFailure(Operation operation, uint32_t times, const DriveError& error);

 private:
  bool IsLocked() const;
  uint8_t LockedState() const;
  MaybeError RequireSetUpAllowed() const;
  MaybeError RequirePeriodsWritable() const;
  MaybeError CheckKeyCountingFailures(AuthKeyBytes key);
  MaybeError ValidateAreas(std::span<const AreaEntryRecord> areas) const;
  void MarkAccessed() { state_.lastAccess = now_; }
  void LoseKey();

  DriveState& state_;
  int64_t now_;
};

}  // namespace orsel::vdrive
