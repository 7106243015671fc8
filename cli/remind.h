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
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/desktop_notification.h"
#include "device/device_status.h"
#include "device/time_status.h"

namespace cli {

inline constexpr uint32_t kSecondsPerDay = 86400;
inline constexpr uint32_t kSecondsPerHour = 3600;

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

// The file that remembers the last reminder: `$XDG_STATE_HOME/orsel/last-reminder`
// (an absolute XDG_STATE_HOME only), else `$HOME/.local/state/orsel/...`;
// empty without either.
std::string ReminderStatePath(const char* xdgStateHome, const char* home);

// The time a state file's text holds; nothing when it is damaged.
std::optional<std::time_t> ParseReminderState(std::string_view text);
std::string ReminderStateText(std::time_t reminded);

// Reads the file at `path`: only a small regular file, no symlink followed.
// Missing, damaged or odd: nothing, and the next reminder is given.
std::optional<std::time_t> ReadReminderState(const std::string& path);
// Writes it in one step (a new file renamed over the old one), making the
// folders on the way with mode 0700. False when it cannot.
bool WriteReminderState(const std::string& path, std::time_t reminded);

// "{left}" and "{when}" in a translated text filled in.
std::string FillReminderText(std::string_view text, std::string_view left, std::string_view when);

// The local date and time of `when`, "2026-12-18 14:36".
std::string LocalDateTime(std::time_t when);

// How long a reminder waits for its notification's answer before it ends.
inline constexpr std::chrono::minutes kNotificationWait{10};

// The reminder for a drive whose status and time status were read: the line
// on standard error and the notification when one is due and the last one
// is old enough; orsel-auth when its action is chosen. The time of a
// notification shown goes to `statePath`; one that could not be shown is
// tried again at the next run.
int RemindAbout(orsel::LockState lockState, const orsel::TimeStatus& time, const LeadTime& lead,
                Console& console, Desktop& desktop, const std::string& statePath);

// Holds the messages given to it until Release(): what the drive lookup says
// is dropped when there is simply no drive to remind of.
class HeldMessages : public Console {
 public:
  explicit HeldMessages(Console& console) : console_(console) {}
  void Message(std::string_view text) override { held_.emplace_back(text); }
  void Data(std::string_view text) override { console_.Data(text); }
  bool PasswordsInteractive() const override { return false; }
  SecretLine ReadPassword(const char*, orsel::SecretText&) override { return SecretLine::kEnd; }
  SecretLine AskPassword(const char*, std::optional<uint32_t>, orsel::SecretText&) override {
    return SecretLine::kEnd;
  }
  std::optional<bool> Confirm(std::string_view) override { return std::nullopt; }
  std::time_t Now() const override { return console_.Now(); }
  void Pause(std::chrono::milliseconds duration) override { console_.Pause(duration); }
  void Release() {
    for (const std::string& text : held_) console_.Message(text);
    held_.clear();
  }

 private:
  Console& console_;
  std::vector<std::string> held_;
};

}  // namespace cli
