// The behaviour of a virtual Orsel drive over its stored state: what each
// operation answers and how it changes the drive. Time is given from outside
// (seconds since 1970), so the drive works from the real clock without any
// process of its own: each call first catches up with the time that passed.
#pragma once

#include <cstdint>
#include <span>

#include "drive_backend.h"
#include "drive_state.h"

namespace orsel::vdrive {

class VirtualDrive final : public DriveOperations {
 public:
  VirtualDrive(DriveState& state, int64_t now, KeyHashCost hashCost = InteractiveKeyHashCost())
      : state_(state), now_(now), hashCost_(hashCost) {}

  // Automatic erasure and idle lock for the time since the last access.
  void CatchUpWithTime();
  // Fails the call when `orsel-vdrive fail` scripted a failure for it; test
  // builds only call it.
  MaybeError TakeScriptedFailure(Operation operation);

  DeviceStatusRecord Status() const override;
  AreaTableRecord AreaTable() const override;
  TimeStatusRecord TimeStatus() const override;
  // Seconds since the last access, as the time status counts them.
  uint32_t ElapsedSeconds() const;

  MaybeError SetCurrentTime(const ClockRecord& clock) override;
  MaybeError SetAreas(std::span<const uint8_t> entries) override;
  MaybeError ResetAreas() override;
  MaybeError SetEncryption() override;
  MaybeError ClearEncryption() override;
  MaybeError SetAuthKey(AuthKeyBytes key, uint32_t retryLimit) override;
  MaybeError ChangeAuthKey(AuthKeyBytes newKey, AuthKeyBytes currentKey, uint32_t retryLimit) override;
  MaybeError Authenticate(AuthKeyBytes key) override;
  MaybeError Logout() override;
  MaybeError SetErasePeriod(uint32_t seconds) override;
  MaybeError SetIdleLockPeriod(uint32_t seconds) override;
  MaybeError Reconnect() override;

  // Service settings of orsel-vdrive, for trying the programs' rarer paths.
  // The lost state also discards the key, as a lost drive has none.
  void ForceLockState(LockState lockState);
  void SetLevel2Password(bool set) { state_.level2PasswordSet = set; }
  void SetClockInvalid(bool invalid) { state_.clockValid = !invalid; }
  void SetElapsedSeconds(uint32_t seconds) { state_.lastAccess = now_ - seconds; }
  // `times` 0 removes the script for the operation; `after` calls pass first.
  void ScriptFailure(Operation operation, uint32_t times, const DriveError& error, uint32_t after = 0);

 private:
  bool IsLocked() const;
  LockState LockedState() const;
  MaybeError RequireSetUpAllowed() const;
  MaybeError RequirePeriodsWritable() const;
  MaybeError CheckKeyCountingFailures(AuthKeyBytes key);
  MaybeError ValidateAreas(std::span<const AreaEntryRecord> areas) const;
  void MarkAccessed() { state_.lastAccess = now_; }
  void LoseKey();

  DriveState& state_;
  int64_t now_;
  KeyHashCost hashCost_;
};

}  // namespace orsel::vdrive
