/*
 * Plans a layout in memory, or resets the drive's areas after a question. A reset goes through
 * ResetAreas, which hands over to ResetAfterSecurityRefusal only for a security error; both end a
 * success in ResetDone.
 */
#include "settings/rules/area_layout.h"

#include "settings/rules/area_list.h"
#include "settings/rules/lock_state_rules.h"

namespace settings {

using orsel::Operation;
using orsel::SequenceOutcome;

namespace {

SequenceOutcome ResetDone(const orsel::DeviceLink& device) {
  device.ReconnectDevice();
  return orsel::Completed();
}

// The drive refused the reset for a security reason: log out of an unlocked
// drive and clear its encryption information, then reset again. The periods
// were already switched off before the first attempt.
SequenceOutcome ResetAfterSecurityRefusal(const orsel::DeviceLink& device, const orsel::ErrorInfo& refusal) {
  // The status is read afresh, because the steps below depend on the lock state after the refused
  // reset.
  const orsel::Result<orsel::DeviceStatus> read = device.ReadDeviceStatus();
  if (!read) return Failed(Operation::kGetDeviceStatus, read.Error());
  // A copy that can be changed: MarkLoggedOut below updates it without another read from the
  // drive.
  orsel::DeviceStatus status = *read;
  // An unsecured drive gets no second attempt; the outcome carries the first refusal.
  if (status.LockState() == orsel::LockState::kUnsecured) {
    // Read again: the record still describes the refused reset.
    return Failed(Operation::kResetAreaInfos, refusal, device.ReadErrorInfo());
  }
  if (status.LockState() == orsel::LockState::kUnlocked) {
    if (const orsel::Outcome logout = device.Logout(); !logout)
      return Failed(Operation::kLogout, logout.Error());
    // Must precede the next check, which should judge the state after the logout, not the unlocked
    // one.
    status.MarkLoggedOut();
  }
  // In lock states 6 and 7 the drive is left its encryption information.
  if (!orsel::IsOtherLocked(status.LockState())) {
    if (const orsel::Outcome cleared = device.ClearEncryptionInfo(); !cleared)
      return Failed(Operation::kClearEncryptionInfo, cleared.Error());
  }
  // The last attempt: a second refusal is reported as a failure, even if it is again a security
  // error.
  if (const orsel::Outcome reset = device.ResetAreaInfos(); !reset)
    return Failed(Operation::kResetAreaInfos, reset.Error());
  return ResetDone(device);
}

}  // namespace

// The question is built from the table before the layout is written into it. Answer::kCannotAsk
// counts as no.
bool PlanTwoAreas(orsel::AreaTable& table, const orsel::AskUser& ask) {
  if (ask(orsel::Notice{PlanningQuestion(table), orsel::NoticeKind::kInformation}) != orsel::Answer::kYes)
    return false;
  table.WritePlannedLayout();
  return true;
}

// An unlocked drive that refuses once sees this order: status, both periods to 0, reset, status,
// logout, clear encryption, reset, reconnect. A failure on the way does not restore the periods.
SequenceOutcome ResetAreas(const orsel::DeviceLink& device, bool deviceHasProtectedArea,
                           const orsel::AskUser& ask) {
  switch (ask(orsel::Notice{orsel::Tr(kResetQuestionText), orsel::NoticeKind::kInformation})) {
    case orsel::Answer::kYes:
      break;
    case orsel::Answer::kNo:
      return orsel::Declined();
    case orsel::Answer::kCannotAsk:
      return orsel::Unanswered();
  }
  const orsel::Result<orsel::DeviceStatus> status = device.ReadDeviceStatus();
  if (!status) return Failed(Operation::kGetDeviceStatus, status.Error());
  // Without a protected area the lock state does not matter here, and the reset is tried in any of
  // them.
  if (deviceHasProtectedArea && !ResetAllowed(status->LockState()))
    return orsel::Refused(orsel::Notice{orsel::Tr(kNotUnlockedText), orsel::NoticeKind::kWarning});
  // A lost drive takes no period calls.
  if (status->LockState() != orsel::LockState::kLost) {
    if (const orsel::Outcome erase = device.SetErasePeriod(0); !erase)
      return Failed(Operation::kSetErasePeriod, erase.Error());
    if (const orsel::Outcome idle = device.SetIdleLockPeriod(0); !idle)
      return Failed(Operation::kSetIdleLockPeriod, idle.Error());
  }
  const orsel::Outcome reset = device.ResetAreaInfos();
  if (reset) return ResetDone(device);
  // Only a security error is worth the fallback; logging out and clearing encryption would not be
  // justified by another failure.
  if (!reset.Error().IsSecurityError()) return Failed(Operation::kResetAreaInfos, reset.Error());
  return ResetAfterSecurityRefusal(device, reset.Error());
}

// The switch names the endings without a default, so a compiler can warn when a new one is added.
// Those that break stay open.
drive_ui::Closing ClosingAfterAreaReset(const SequenceOutcome& outcome) {
  switch (outcome.ending) {
    case orsel::Ending::kDone:
    case orsel::Ending::kRefused:
      return drive_ui::Closing::kCloses;
    case orsel::Ending::kDeclined:
    case orsel::Ending::kUnanswered:
    case orsel::Ending::kWrongPassword:
    case orsel::Ending::kDriveLost:
    case orsel::Ending::kFailed:
      break;
  }
  return drive_ui::Closing::kStaysOpen;
}

}  // namespace settings
