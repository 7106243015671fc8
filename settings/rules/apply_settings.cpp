/*
 * Runs the drive calls behind OK in a fixed order and stops at the first failure, naming the
 * failed operation in the outcome. Steps already done are not rolled back. The two Closing
 * functions turn that outcome into whether the dialog stays.
 */
#include "settings/rules/apply_settings.h"

#include "device/auth_key.h"
#include "settings/rules/lock_state_rules.h"

namespace settings {

using orsel::Operation;
using orsel::SequenceOutcome;

orsel::SequenceOutcome ApplyInitialSetup(const orsel::DeviceLink& device, const InitialSetup& setup) {
  if (const orsel::Outcome areas = device.SetAreaInfos(setup.plannedTable); !areas)
    return Failed(Operation::kSetAreaInfos, areas.Error());
  if (const orsel::Outcome encryption = device.SetEncryptionInfo(); !encryption)
    return Failed(Operation::kSetEncryptionInfo, encryption.Error());
  {
    // The key wipes itself as soon as the drive has seen it.
    const orsel::AuthKey key = orsel::DeriveAuthKey(setup.password.View());
    if (const orsel::Outcome auth = device.SetAuthInfoL1(key, setup.retryLimit); !auth)
      return Failed(Operation::kSetAuthInfoL1, auth.Error());
  }
  if (const orsel::Outcome period = device.SetErasePeriod(setup.erasePeriodSeconds); !period)
    return Failed(Operation::kSetErasePeriod, period.Error());
  // A period of 0 switches the idle lock off.
  if (const orsel::Outcome idle = device.SetIdleLockPeriod(0); !idle)
    return Failed(Operation::kSetIdleLockPeriod, idle.Error());
  // Reached only when the five settings above succeeded; the outcome is kDone whatever the
  // reconnection answers.
  device.ReconnectDevice();
  return orsel::Completed();
}

// Only kDone closes.
drive_ui::Closing ClosingAfterInitialSetup(const SequenceOutcome& outcome) {
  return outcome.ending == orsel::Ending::kDone ? drive_ui::Closing::kCloses : drive_ui::Closing::kStaysOpen;
}

namespace {

// Empty when the password was changed.
std::optional<SequenceOutcome> ChangePassword(const orsel::DeviceLink& device, const PasswordChange& change) {
  // ChangeAuthInfoL1 takes the new key before the current one. Both have the same type, so the
  // compiler would not notice a swap.
  const orsel::AuthKey newKey = orsel::DeriveAuthKey(change.newPassword.View());
  const orsel::AuthKey currentKey = orsel::DeriveAuthKey(change.currentPassword.View());
  const orsel::Outcome changed = device.ChangeAuthInfoL1(newKey, currentKey, change.retryLimit);
  if (changed) return std::nullopt;
  // A wrong current password gets its own ending and a warning to show; other errors go through
  // the general failure path.
  if (changed.Error().IsWrongCurrentPasswordAtChange()) {
    return SequenceOutcome{
        .ending = orsel::Ending::kWrongPassword,
        .failedCall = Operation::kChangeAuthInfoL1,
        .error = changed.Error(),
        .notice = orsel::Notice{orsel::Tr(kWrongCurrentPasswordText), orsel::NoticeKind::kWarning}};
  }
  // Read again, as every device error report does.
  return Failed(Operation::kChangeAuthInfoL1, changed.Error(), device.ReadErrorInfo());
}

}  // namespace

// With both values given, a wrong current password returns before the period is written. If the
// password succeeds and the period fails, the new password remains on the drive.
orsel::SequenceOutcome ApplyChanges(const orsel::DeviceLink& device,
                                    const std::optional<PasswordChange>& passwordChange,
                                    std::optional<uint32_t> erasePeriodSeconds) {
  const orsel::Result<orsel::DeviceStatus> status = device.ReadDeviceStatus();
  if (!status) return Failed(Operation::kGetDeviceStatus, status.Error());
  // Checked before the first write, so a refused drive keeps both its password and its period.
  if (status->LockState() != orsel::LockState::kUnlocked)
    return orsel::Refused(orsel::Notice{orsel::Tr(kNotUnlockedText), orsel::NoticeKind::kWarning});
  if (passwordChange) {
    if (std::optional<SequenceOutcome> refused = ChangePassword(device, *passwordChange)) return *refused;
  }
  if (erasePeriodSeconds) {
    if (const orsel::Outcome period = device.SetErasePeriod(*erasePeriodSeconds); !period)
      return Failed(Operation::kSetErasePeriod, period.Error());
  }
  return orsel::Completed();
}

// Judged by the failed call, not the ending: a failed SetErasePeriod closes the dialog although
// the outcome is a failure.
drive_ui::Closing ClosingAfterChanges(const SequenceOutcome& outcome) {
  // The password fields are still there to correct.
  return outcome.failedCall == Operation::kChangeAuthInfoL1 ? drive_ui::Closing::kStaysOpen
                                                            : drive_ui::Closing::kCloses;
}

}  // namespace settings
