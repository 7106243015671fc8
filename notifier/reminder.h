// The reminder of one drive before it erases its key. The decisions
// (whether to remind, how urgently, whether the last reminder is recent
// enough to keep quiet) are plain functions; the desktop and the files are
// reached through the seams below.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/time_units.h"
#include "device/device_status.h"
#include "device/time_status.h"
#include "notifier/desktop_notification.h"
#include "notifier/drive_notice.h"
#include "notifier/reporter.h"

namespace notifier {

struct ReminderDue {
  uint32_t secondsLeft = 0;
  Urgency urgency = Urgency::kNormal;

  bool operator==(const ReminderDue&) const = default;
};

// A reminder is due when the erasure is on, the drive holds a key and at most
// `leadSeconds` are left; critical in the last day.
std::optional<ReminderDue> ReminderFor(orsel::LockState lockState, const orsel::TimeStatus& time,
                                       uint32_t leadSeconds);

// Whether enough time has passed since the last reminder: a day while more
// than a day is left, an hour in the last day. A reminder never given, or
// one dated after `now` (the clock went back), lets the next one through.
bool NagWindowPassed(std::optional<std::time_t> lastReminded, std::time_t now, uint32_t secondsLeft);

// When the drive erases its key, in UTC epoch seconds: what stays with a
// drive between runs while nobody accesses it, and what a reminder is about.
// From the time status alone where the drive clock is valid (its clock plus
// the period less the time elapsed); else `now` plus the time left, rounded
// to kDeadlineRounding so that the second or two between reading the clock
// and the drive's counter, and the drift of the two over days, do not move
// it. A deadline that falls within a second of a rounding boundary may still
// flip now and then: that costs one reminder more, never one fewer.
inline constexpr std::time_t kDeadlineRounding = 600;
std::time_t EraseDeadline(const orsel::TimeStatus& time, std::time_t now);

// The folder of the reminders' state: `$XDG_STATE_HOME/orsel` (an absolute
// XDG_STATE_HOME only), else `$HOME/.local/state/orsel`; empty without
// either.
std::string ReminderStateFolder(const char* xdgStateHome, const char* home);
// The file that remembers the last reminder of the drive whose erase
// deadline is `deadline`: `<folder>/reminder-<deadline>`. Keyed by the
// deadline, not the drive's place in the listing, so another drive attached
// in its place is reminded in its own right.
std::string ReminderStatePath(const char* xdgStateHome, const char* home, std::time_t deadline);

// How long past its deadline a state file is kept: long enough for a drive
// clock some days off the system's.
inline constexpr std::time_t kStateKeptPastDeadline = std::time_t{7} * orsel::kSecondsPerDay;
// Removes from `folder` the state files of deadlines more than
// kStateKeptPastDeadline before `now`, except those of `attached` (a drive
// whose clock is far behind still keeps its own), and those of the older
// per-number naming (`last-reminder-N`). Only a regular file this user owns
// and nobody else may write, as a state file is read; no symlink followed.
void RemoveStaleReminderStates(const std::string& folder, std::time_t now,
                               const std::vector<std::time_t>& attached);

// What a state file holds: when the last notification about its deadline
// was shown, and to how many drives with that deadline, one each.
struct ReminderState {
  std::time_t reminded = 0;
  uint32_t drives = 1;

  bool operator==(const ReminderState&) const = default;
};

// "T\n", or "T N\n" for more than one drive; nothing when the text is
// damaged.
std::optional<ReminderState> ParseReminderState(std::string_view text);
std::string ReminderStateText(const ReminderState& state);

struct StoredReminder {
  std::optional<std::time_t> reminded;
  // How many drives it was shown to; 0 without one.
  uint32_t drives = 0;
  // The file is there but another user owns it or may write it: whoever
  // could would keep the reminders back.
  bool untrusted = false;
};

// Reads the file at `path`: only a small regular file, no symlink followed,
// owned by this user and writable by nobody else. Missing, damaged, odd or
// untrusted: no time, and the next reminder is given.
StoredReminder ReadReminderState(const std::string& path);
// Writes it in one step (a new file renamed over the old one), making the
// folders on the way with mode 0700. 0, or the errno of the failure.
int WriteReminderState(const std::string& path, std::time_t reminded, uint32_t drives = 1);

// The local date and time of `when`, "2026-12-18 14:36".
std::string LocalDateTime(std::time_t when);

// How long a reminder waits for its notification's answer before it ends.
inline constexpr std::chrono::minutes kNotificationWait{10};

// Which drive a reminder is for: its number in the listing it was found in,
// the library's handle for it, which it keeps while each search lists it,
// and its erase deadline.
struct RemindedDrive {
  uint32_t index = 0;
  uint32_t handle = 0;
  std::time_t deadline = 0;
};

// A drive as a search finds it now: its handle, and its erase deadline when
// its time status can be read.
struct AttachedDrive {
  uint32_t handle = 0;
  std::optional<std::time_t> deadline;
};
// Every drive attached now, by its number.
using DrivesNow = std::function<std::vector<AttachedDrive>()>;

// The number in `attached` of the drive a reminder was about: the one with
// its handle, as long as its deadline is still the reminder's. Nothing when
// it is gone, or its deadline moved (it was accessed, or another drive took
// its place): a password typed would count on a drive nobody was reminded of.
std::optional<uint32_t> IndexOfRemindedDrive(const std::vector<AttachedDrive>& attached,
                                             const RemindedDrive& drive);

// The reminders of one erase deadline in a run. Drives that share it cannot
// be told apart between runs, so they share its state file: read once, before
// the first of them, and all of them reminded while fewer drives were named
// by the last reminder than are due now.
struct DeadlineReminders {
  explicit DeadlineReminders(std::string path, uint32_t due = 1)
      : statePath(std::move(path)), drivesDue(due) {}

  std::string statePath;
  // The drives attached with this deadline whose reminder is due.
  uint32_t drivesDue = 1;
  // Filled at the first reminder due.
  std::optional<StoredReminder> stored;
  // Notifications shown in this run.
  uint32_t shown = 0;
};

// The reminder for a drive whose status and time status were read: the line
// on standard error and the notification when one is due and the last one is
// old enough, or named fewer drives with its deadline. When its action is
// chosen the drives are searched again and orsel-auth started for the same
// drive, told its number now when more than one is attached; when that drive
// is gone or changed, nothing is started and that is said. The time of a
// notification shown, and how many of the deadline's drives were shown one,
// go to its state file; one that could not be shown is tried again at the
// next run. A state file ignored or not written is said.
orsel::ExitStatus RemindAbout(RemindedDrive drive, orsel::LockState lockState, const orsel::TimeStatus& time,
                              uint32_t leadSeconds, Reporter& reporter, Desktop& desktop,
                              DeadlineReminders& reminders, const DrivesNow& drivesNow);

}  // namespace notifier
