// orsel watch's decisions, free of the bus and the drive: from what the
// last look saw and what this one sees, which notifications to show, which
// to withdraw, and which failed reads to tell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/device_status.h"

namespace notifier {

// One drive as a look found it: the library's handle, which stays the
// drive's for the life of the process, its index in this look's listing
// (what `orsel list` numbers it), and its lock state, none when the status
// read failed.
struct DriveLook {
  uint32_t handle = 0;
  uint32_t index = 0;
  std::optional<orsel::LockState> state;

  bool operator==(const DriveLook&) const = default;
};

enum class Notice : uint8_t {
  kLocked,  // attached and waiting for the level-1 password
  kLost,    // attached without its key
};

// What a drive's state asks to be said of it; nothing for the rest. Only a
// drive that orsel-auth can open is announced as locked.
std::optional<Notice> NoticeFor(orsel::LockState state);

// A drive as the watch remembers it between looks.
struct WatchedDrive {
  uint32_t handle = 0;
  // The notice showing for it now, if any.
  std::optional<Notice> shown;
  // Its status read failed and that was said; cleared by a good read.
  bool failureSaid = false;

  bool operator==(const WatchedDrive&) const = default;
};

struct WatchAction {
  enum class Kind : uint8_t { kAnnounce, kWithdraw, kSayReadFailed };
  Kind kind = Kind::kAnnounce;
  uint32_t handle = 0;
  Notice notice = Notice::kLocked;  // of kAnnounce and kWithdraw
  uint32_t index = 0;               // of kAnnounce and kSayReadFailed

  bool operator==(const WatchAction&) const = default;
};

struct WatchStep {
  std::vector<WatchedDrive> drives;
  std::vector<WatchAction> actions;

  bool operator==(const WatchStep&) const = default;
};

// The next step. A drive met for the first time (at start too) whose state
// asks for a notice is announced; a notice whose reason went (the drive is
// gone or its state changed) is withdrawn, and a state that asks for a
// notice again later is announced again; a drive that stays as it was is
// never announced twice. A failed read changes nothing but is said once.
// Withdrawals come first.
WatchStep NextWatchStep(const std::vector<WatchedDrive>& previous, const std::vector<DriveLook>& looked);

// The command line of orsel-auth for the drive with `handle` in `looked`:
// the drive's number whenever more than one drive is attached. Nothing when
// the drive is not there: another in its place is not the one meant.
std::optional<std::vector<std::string>> AuthCommandFor(const std::vector<DriveLook>& looked, uint32_t handle);

}  // namespace notifier
