// orsel watch's decisions over two looks: announce, withdraw, stay quiet,
// and the drive number orsel-auth is given.
#include "notifier/watch_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notifier/drive_notice.h"

namespace notifier {
namespace {

using orsel::LockState;
using Kind = WatchAction::Kind;

// Handles, kept well apart from the indexes 0 and 1 used below, so that a handle mistaken for a
// drive number gives a mismatch.
constexpr uint32_t kA = 11;
constexpr uint32_t kB = 12;

// An empty state is a drive that was found but whose status could not be read.
DriveLook Look(uint32_t handle, uint32_t index, std::optional<LockState> state) {
  return {.handle = handle, .index = index, .state = state};
}

WatchAction Announce(uint32_t handle, Notice notice, uint32_t index) {
  return {.kind = Kind::kAnnounce, .handle = handle, .notice = notice, .index = index};
}
// A withdrawal goes by handle alone, since the drive may be gone and have no number left; the
// index is therefore fixed at 0.
WatchAction Withdraw(uint32_t handle, Notice notice) {
  return {.kind = Kind::kWithdraw, .handle = handle, .notice = notice, .index = 0};
}
// The notice is only a filler here: a failed read is reported by its handle and index, and kLocked
// is expected even for a drive never seen locked.
WatchAction SayFailed(uint32_t handle, uint32_t index) {
  return {.kind = Kind::kSayReadFailed, .handle = handle, .notice = Notice::kLocked, .index = index};
}

// The actions of each look in turn, from a watch that starts with nothing.
std::vector<std::vector<WatchAction>> ActionsOfLooks(const std::vector<std::vector<DriveLook>>& looks) {
  // Empty at first, so every drive in the first look counts as newly met, as when a Watcher
  // starts.
  std::vector<WatchedDrive> drives;
  std::vector<std::vector<WatchAction>> actions;
  for (const std::vector<DriveLook>& looked : looks) {
    WatchStep step = NextWatchStep(drives, looked);
    // The drives of this step are what the next look is compared with, as in Watcher::Look.
    // Without carrying them over, a drive that stays locked would be announced at each look.
    drives = std::move(step.drives);
    // A quiet look still adds its empty list, which keeps the actions lined up with the looks.
    actions.push_back(std::move(step.actions));
  }
  return actions;
}

TEST(NoticeFor, OnlyTheLevelOneLockAndTheLostKeyAreSaid) {
  // A level 2 lock gets no notice although it is a lock too; only kLocked and kLost map to one.
  const std::vector<std::pair<LockState, std::optional<Notice>>> cases{
      {LockState::kUnsecured, std::nullopt},    {LockState::kKeyPending, std::nullopt},
      {LockState::kLevel2Locked, std::nullopt}, {LockState::kLocked, Notice::kLocked},
      {LockState::kUnlocked, std::nullopt},     {LockState::kLost, Notice::kLost},
      {LockState::kOtherLocked6, std::nullopt}, {LockState::kOtherLocked7, std::nullopt},
  };
  for (const auto& [state, notice] : cases) {
    // The state is printed as its number, which tells the failing row.
    EXPECT_EQ(NoticeFor(state), notice) << static_cast<int>(state);
  }
}

TEST(NextWatchStep, AnnouncesWithdrawsAndStaysQuietLookByLook) {
  struct Case {
    const char* name;
    std::vector<std::vector<DriveLook>> looks;
    // One inner list for each look, in the same order; the order within a list counts as well.
    std::vector<std::vector<WatchAction>> actions;
  };
  // When drive 11 goes from locked to lost, the withdrawal has to come first: Watcher keeps one
  // shown notification per handle, so announcing first would overwrite the old entry and the
  // withdrawal would then remove the new one. In the case of the second drive, handle 12 moves
  // from number 1 to 0 once handle 11 is gone, and stays quiet because it is known by its handle;
  // handle 11 was unlocked and has nothing to withdraw. A failed read keeps the earlier notice
  // standing, so locked, unreadable, locked announces once.
  const std::vector<Case> cases{
      {"locked at start, then stays locked: once",
       {{Look(kA, 0, LockState::kLocked)},
        {Look(kA, 0, LockState::kLocked)},
        {Look(kA, 0, LockState::kLocked)}},
       {{Announce(kA, Notice::kLocked, 0)}, {}, {}}},
      {"arrives locked, is unlocked: withdrawn, then quiet",
       {{},
        {Look(kA, 0, LockState::kLocked)},
        {Look(kA, 0, LockState::kUnlocked)},
        {Look(kA, 0, LockState::kUnlocked)}},
       {{}, {Announce(kA, Notice::kLocked, 0)}, {Withdraw(kA, Notice::kLocked)}, {}}},
      {"locked, removed, attached locked again: met again",
       {{Look(kA, 0, LockState::kLocked)}, {}, {Look(kA, 0, LockState::kLocked)}},
       {{Announce(kA, Notice::kLocked, 0)},
        {Withdraw(kA, Notice::kLocked)},
        {Announce(kA, Notice::kLocked, 0)}}},
      {"unlocked, then relocked: announced",
       {{Look(kA, 0, LockState::kUnlocked)}, {Look(kA, 0, LockState::kLocked)}},
       {{}, {Announce(kA, Notice::kLocked, 0)}}},
      {"locked drive loses its key: the lock withdrawn, the loss announced",
       {{Look(kA, 0, LockState::kLocked)}, {Look(kA, 0, LockState::kLost)}, {Look(kA, 0, LockState::kLost)}},
       {{Announce(kA, Notice::kLocked, 0)},
        {Withdraw(kA, Notice::kLocked), Announce(kA, Notice::kLost, 0)},
        {}}},
      {"lost drive reset: withdrawn",
       {{Look(kA, 0, LockState::kLost)}, {Look(kA, 0, LockState::kUnsecured)}},
       {{Announce(kA, Notice::kLost, 0)}, {Withdraw(kA, Notice::kLost)}}},
      {"no key, unlocked, key pending, level 2, states 6 and 7: nothing",
       {{Look(kA, 0, LockState::kUnsecured), Look(kB, 1, LockState::kUnlocked)},
        {Look(kA, 0, LockState::kKeyPending), Look(kB, 1, LockState::kLevel2Locked)},
        {Look(kA, 0, LockState::kOtherLocked6), Look(kB, 1, LockState::kOtherLocked7)},
        {}},
       {{}, {}, {}, {}}},
      {"the second drive arrives locked with its own number",
       {{Look(kA, 0, LockState::kUnlocked)},
        {Look(kA, 0, LockState::kUnlocked), Look(kB, 1, LockState::kLocked)},
        {Look(kB, 0, LockState::kLocked)}},
       {{}, {Announce(kB, Notice::kLocked, 1)}, {}}},
      {"a failed read said once, changes nothing, then told again after a good one",
       {{Look(kA, 0, LockState::kLocked)},
        {Look(kA, 0, std::nullopt)},
        {Look(kA, 0, std::nullopt)},
        {Look(kA, 0, LockState::kLocked)},
        {Look(kA, 0, std::nullopt)}},
       {{Announce(kA, Notice::kLocked, 0)}, {SayFailed(kA, 0)}, {}, {}, {SayFailed(kA, 0)}}},
      {"first met unreadable, then read locked: announced then",
       {{Look(kA, 0, std::nullopt)}, {Look(kA, 0, LockState::kLocked)}},
       {{SayFailed(kA, 0)}, {Announce(kA, Notice::kLocked, 0)}}},
      {"an unreadable drive that was locked, removed: withdrawn",
       {{Look(kA, 0, LockState::kLocked)}, {Look(kA, 0, std::nullopt)}, {}},
       {{Announce(kA, Notice::kLocked, 0)}, {SayFailed(kA, 0)}, {Withdraw(kA, Notice::kLocked)}}},
      {"withdrawals before announcements",
       {{Look(kA, 0, LockState::kLost), Look(kB, 1, LockState::kUnlocked)},
        {Look(kB, 0, LockState::kLocked)}},
       {{Announce(kA, Notice::kLost, 0)}, {Withdraw(kA, Notice::kLost), Announce(kB, Notice::kLocked, 0)}}},
  };
  for (const Case& c : cases) {
    // Each case runs from an empty watch of its own, so the cases do not depend on their order.
    EXPECT_EQ(ActionsOfLooks(c.looks), c.actions) << c.name;
  }
}

TEST(AuthCommandFor, TheDriveNumberWheneverMoreThanOneIsAttachedAndNothingForADriveGone) {
  using Args = std::vector<std::string>;
  struct Case {
    const char* name;
    std::vector<DriveLook> looked;
    // Empty when no command may be started; StartAuth then reports that the drive is gone.
    std::optional<Args> command;
  };
  // The other drive's state plays no part: unlocked or unreadable, it still makes two attached, so
  // the number is given.
  const std::vector<Case> cases{
      {"the only drive: no number", {Look(kA, 0, LockState::kLocked)}, Args{"orsel-auth"}},
      {"the second of two",
       {Look(kB, 0, LockState::kUnlocked), Look(kA, 1, LockState::kLocked)},
       Args{"orsel-auth", "--drive", "1"}},
      {"the first of two, the other unreadable",
       {Look(kA, 0, LockState::kLocked), Look(kB, 1, std::nullopt)},
       Args{"orsel-auth", "--drive", "0"}},
      // Gone by the time the action came: another drive in its place is not it.
      {"gone, another in its place", {Look(kB, 0, LockState::kLocked)}, std::nullopt},
      {"gone, no drive left", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The drive asked for is handle 11 throughout. A list holding just handle 12 at number 0 gives
    // no command, as the match is on the handle and not on the place.
    EXPECT_EQ(AuthCommandFor(c.looked, kA), c.command) << c.name;
  }
  // By number, as the reminder finds its drive.
  EXPECT_EQ(AuthCommandForIndex(0, 1), Args{"orsel-auth"});
  // Number 2 of three drives. The extra parentheses keep the macro from splitting the braced list
  // at its commas.
  EXPECT_EQ(AuthCommandForIndex(2, 3), (Args{"orsel-auth", "--drive", "2"}));
}

}  // namespace
}  // namespace notifier
