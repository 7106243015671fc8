// orsel remind: a reminder before the drive erases its key. The decisions
// (whether to remind, how urgently, whether the last reminder is recent
// enough to keep quiet) are plain functions; the desktop and the files are
// reached through the seams below.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/desktop_notification.h"
#include "device/device_status.h"
#include "device/time_status.h"

namespace cli {

inline constexpr uint32_t kSecondsPerDay = 86400;
inline constexpr uint32_t kSecondsPerHour = 3600;
inline constexpr uint32_t kSecondsPerMinute = 60;

// The freedesktop urgency levels.
enum class Urgency : uint8_t { kLow = 0, kNormal = 1, kCritical = 2 };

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

// The file that remembers the last reminder of drive `drive` (its index in
// the library's listing): `$XDG_STATE_HOME/orsel/last-reminder-N` (an
// absolute XDG_STATE_HOME only), else `$HOME/.local/state/orsel/...`; empty
// without either.
std::string ReminderStatePath(const char* xdgStateHome, const char* home, uint32_t drive);

// The time a state file's text holds; nothing when it is damaged.
std::optional<std::time_t> ParseReminderState(std::string_view text);
std::string ReminderStateText(std::time_t reminded);

struct StoredReminder {
  std::optional<std::time_t> reminded;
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
int WriteReminderState(const std::string& path, std::time_t reminded);

// "{drive}", "{left}" and "{when}" in a translated text filled in.
std::string FillReminderText(std::string_view text, uint32_t drive, std::string_view left,
                             std::string_view when);

// The local date and time of `when`, "2026-12-18 14:36".
std::string LocalDateTime(std::time_t when);

// How long a reminder waits for its notification's answer before it ends.
inline constexpr std::chrono::minutes kNotificationWait{10};

// Which drive a reminder is for: its number, and how many are attached.
struct RemindedDrive {
  uint32_t index = 0;
  uint32_t attached = 1;
};

// The reminder for a drive whose status and time status were read: the line
// on standard error and the notification when one is due and the last one is
// old enough; orsel-auth when its action is chosen, told the drive's number
// when more than one is attached. The time of a notification shown goes to
// `statePath`; one that could not be shown is tried again at the next run. A
// state file ignored or not written is said.
ExitStatus RemindAbout(RemindedDrive drive, orsel::LockState lockState, const orsel::TimeStatus& time,
                       const LeadTime& lead, Console& console, Desktop& desktop,
                       const std::string& statePath);

}  // namespace cli
