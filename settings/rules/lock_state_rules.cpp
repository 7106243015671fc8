/*
 * Maps the drive's lock state to the start-up message and to whether a reset is allowed; a lost
 * drive gets a warning yet may still be reset.
 */
#include "settings/rules/lock_state_rules.h"

namespace settings {

StartUpGate LockStateGate(orsel::LockState lockState) {
  switch (lockState) {
    case orsel::LockState::kLevel2Locked:
    case orsel::LockState::kLocked:
      return {TR_NOOP("パスワード認証して下さい。"), true};
    case orsel::LockState::kLost:
      return {orsel::kDriveLostText, false};
    default:
      return {};
  }
}

bool ResetAllowed(orsel::LockState lockState) {
  return lockState == orsel::LockState::kUnsecured || lockState == orsel::LockState::kUnlocked ||
         lockState == orsel::LockState::kLost;
}

}  // namespace settings
