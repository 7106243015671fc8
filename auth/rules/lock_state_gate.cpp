/*
 * Maps a lock state to the untranslated message that turns the drive away, or to nothing when the
 * password may be entered.
 */
#include "auth/rules/lock_state_gate.h"

#include "text/translation.h"

namespace auth {

std::optional<orsel::SourceText> LockStateRefusal(orsel::LockState lockState) {
  switch (lockState) {
    case orsel::LockState::kUnsecured:
    case orsel::LockState::kKeyPending:
    case orsel::LockState::kUnlocked:
      return TR_NOOP("認証の必要はありません。");
    case orsel::LockState::kLevel2Locked:
      return TR_NOOP("L2パスワードはこのツールでは認証できません。");
    case orsel::LockState::kLost:
      return orsel::kDriveLostText;
    case orsel::LockState::kLocked:
    case orsel::LockState::kOtherLocked6:
    case orsel::LockState::kOtherLocked7:
      break;
  }
  // With no default label above, a value outside the enumerators also ends here and is not
  // refused.
  return std::nullopt;
}

}  // namespace auth
