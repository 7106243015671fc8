/*
 * Works out what the watch should do next by comparing what it remembers of each drive with what
 * the latest look found. NextWatchStep returns both the actions to carry out and the new memory,
 * which the caller passes back as `previous` on the next look; nothing is kept here between calls.
 * Drives are matched by handle, while the index only says where a drive stands in the current
 * listing.
 */
#include "notifier/watch_rules.h"

#include <algorithm>

#include "notifier/drive_notice.h"

namespace notifier {

namespace {

const WatchedDrive* Find(const std::vector<WatchedDrive>& drives, uint32_t handle) {
  const auto found = std::find_if(drives.begin(), drives.end(),
                                  [handle](const WatchedDrive& d) { return d.handle == handle; });
  return found == drives.end() ? nullptr : &*found;
}

bool Listed(const std::vector<DriveLook>& looked, uint32_t handle) {
  return std::any_of(looked.begin(), looked.end(),
                     [handle](const DriveLook& d) { return d.handle == handle; });
}

WatchAction Action(WatchAction::Kind kind, uint32_t handle, Notice notice, uint32_t index) {
  WatchAction action;
  action.kind = kind;
  action.handle = handle;
  action.notice = notice;
  action.index = index;
  return action;
}

}  // namespace

std::optional<Notice> NoticeFor(orsel::LockState state) {
  switch (state) {
    case orsel::LockState::kLocked:
      return Notice::kLocked;
    case orsel::LockState::kLost:
      return Notice::kLost;
    case orsel::LockState::kUnsecured:
    case orsel::LockState::kKeyPending:
    case orsel::LockState::kLevel2Locked:
    case orsel::LockState::kUnlocked:
    case orsel::LockState::kOtherLocked6:
    case orsel::LockState::kOtherLocked7:
      break;
  }
  return std::nullopt;
}

WatchStep NextWatchStep(const std::vector<WatchedDrive>& previous, const std::vector<DriveLook>& looked) {
  WatchStep step;
  // Held back until the loop ends, because a drive further on may still need a withdrawal. Failed
  // reads go straight in among the withdrawals.
  std::vector<WatchAction> announcements;
  for (const WatchedDrive& drive : previous) {
    // A vanished drive is left out of step.drives, so if its handle turns up again it counts as
    // new.
    if (drive.shown && !Listed(looked, drive.handle)) {
      step.actions.push_back(Action(WatchAction::Kind::kWithdraw, drive.handle, *drive.shown, 0));
    }
  }
  for (const DriveLook& look : looked) {
    const WatchedDrive* before = Find(previous, look.handle);
    WatchedDrive next;
    if (before != nullptr) next = *before;
    next.handle = look.handle;
    if (!look.state) {
      if (!next.failureSaid) {
        // The notice here only fills the field; it has no meaning for this kind.
        step.actions.push_back(
            Action(WatchAction::Kind::kSayReadFailed, look.handle, Notice::kLocked, look.index));
      }
      next.failureSaid = true;
      // `shown` is carried over, so a drive that reads as locked again after the failure is not
      // announced anew.
      step.drives.push_back(next);
      continue;
    }
    next.failureSaid = false;
    const std::optional<Notice> wanted = NoticeFor(*look.state);
    // From kLocked to kLost this yields two actions: kLocked is withdrawn and kLost announced.
    if (next.shown != wanted) {
      if (next.shown) {
        step.actions.push_back(Action(WatchAction::Kind::kWithdraw, look.handle, *next.shown, 0));
      }
      if (wanted) {
        announcements.push_back(Action(WatchAction::Kind::kAnnounce, look.handle, *wanted, look.index));
      }
      next.shown = wanted;
    }
    step.drives.push_back(next);
  }
  step.actions.insert(step.actions.end(), announcements.begin(), announcements.end());
  return step;
}

std::optional<std::vector<std::string>> AuthCommandFor(const std::vector<DriveLook>& looked,
                                                       uint32_t handle) {
  for (const DriveLook& look : looked) {
    if (look.handle == handle) return AuthCommandForIndex(look.index, static_cast<uint32_t>(looked.size()));
  }
  return std::nullopt;
}

}  // namespace notifier
