/*
 * Decides whether a drive's coming key erasure deserves a reminder now, shows it on the console
 * and the desktop, and starts the unlocking program if the user picks that action. One small file
 * per drive holds the time of the last reminder, which spaces out repeated runs. An unreadable or
 * malformed file counts as no earlier reminder, so trouble with it leads to one reminder too many
 * and not to silence. The time is stored only once the desktop has shown the notification.
 */
#include "cli/remind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "auth/rules/remaining_time.h"
#include "cli/texts.h"
#include "cli/watch_rules.h"
#include "process/whole_buffer.h"

namespace cli {

namespace {

// A state file is one number and a newline; anything larger is not ours.
constexpr off_t kMaxStateFileSize = 64;

bool KeyPresent(orsel::LockState state) {
  return state != orsel::LockState::kUnsecured && state != orsel::LockState::kLost;
}

// Makes each folder of `path` up to its last '/' that does not exist yet.
bool MakeFolders(const std::string& path) {
  // Starts past the leading '/', so "/a/b/c" makes "/a" and then "/a/b"; the last part is the
  // file's own name and is left alone.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

std::optional<ReminderDue> ReminderFor(orsel::LockState lockState, const orsel::TimeStatus& time,
                                       uint32_t leadSeconds) {
  if (time.ErasePeriodSeconds() == 0 || time.Expired() || !KeyPresent(lockState)) return std::nullopt;
  const uint32_t left = auth::RemainingSeconds(time);
  // Exactly the lead time left is already due, and exactly one day left is already critical.
  if (left > leadSeconds) return std::nullopt;
  return ReminderDue{left, left <= kSecondsPerDay ? Urgency::kCritical : Urgency::kNormal};
}

bool NagWindowPassed(std::optional<std::time_t> lastReminded, std::time_t now, uint32_t secondsLeft) {
  // A stored time in the future means the clock was set back; waiting for it to catch up could
  // silence reminders for long.
  if (!lastReminded || *lastReminded > now) return true;
  // Once a day while more than a day is left, then once an hour: with 20 hours left, a reminder at
  // 10:00 allows the next at 11:00.
  const std::time_t window = secondsLeft > kSecondsPerDay ? kSecondsPerDay : kSecondsPerHour;
  return now - *lastReminded >= window;
}

std::string ReminderStatePath(const char* xdgStateHome, const char* home, uint32_t drive) {
  const std::string file = "/orsel/last-reminder-" + std::to_string(drive);
  // A relative path is ignored, as it would depend on the working directory. With neither variable
  // usable the path is empty, which reads as no reminder and fails to write with ENOENT.
  if (xdgStateHome != nullptr && xdgStateHome[0] == '/') return std::string(xdgStateHome) + file;
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state" + file;
  return {};
}

std::optional<std::time_t> ParseReminderState(std::string_view text) {
  // The newline is written last, so a file without it was cut short and its number may lack
  // digits.
  if (!text.ends_with('\n')) return std::nullopt;
  text.remove_suffix(1);
  // from_chars would accept a minus sign, so the first character must be a digit.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  long long value = 0;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failed != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return static_cast<std::time_t>(value);
}

std::string ReminderStateText(std::time_t reminded) {
  return std::to_string(reminded) + "\n";
}

StoredReminder ReadReminderState(const std::string& path) {
  if (path.empty()) return {};
  // O_NOFOLLOW refuses a symbolic link as the file itself, and O_NONBLOCK keeps a FIFO put there
  // from hanging the open.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  std::string text;
  StoredReminder stored;
  // The checks use the open descriptor, so they concern the very file that is read, even if the
  // path changes meanwhile.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxStateFileSize) {
    if (info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
      stored.untrusted = true;
    } else {
      // One byte over the limit, so a file that grew after fstat shows as too long and is dropped
      // instead of being cut to a plausible number.
      char buffer[kMaxStateFileSize + 1];
      const orsel::Transferred got = orsel::ReadFull(fd, buffer, sizeof buffer);
      if (got.error == 0 && got.bytes <= kMaxStateFileSize) text.assign(buffer, got.bytes);
    }
  }
  close(fd);
  stored.reminded = ParseReminderState(text);
  return stored;
}

int WriteReminderState(const std::string& path, std::time_t reminded) {
  if (path.empty()) return ENOENT;
  if (!MakeFolders(path)) return errno;
  // The temporary file lies in the same folder so that rename replaces the old state in one step;
  // a reader finds the old number or the new one, never half of it.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  const std::string text = ReminderStateText(reminded);
  int failed = orsel::WriteFull(fd, text).error;
  // A write error can surface only at close, so that counts too, but the first error is the one
  // returned.
  if (close(fd) != 0 && failed == 0) failed = errno;
  if (failed == 0 && rename(temporary.c_str(), path.c_str()) != 0) failed = errno;
  if (failed != 0) unlink(temporary.c_str());
  return failed;
}

// One pass from left to right: inserted values are not searched for placeholders again, and an
// unknown "{...}" is copied as it stands.
std::string FillReminderText(std::string_view text, uint32_t drive, std::string_view left,
                             std::string_view when) {
  std::string filled;
  while (!text.empty()) {
    if (text.starts_with("{drive}")) {
      filled += std::to_string(drive);
      text.remove_prefix(7);
    } else if (text.starts_with("{left}")) {
      filled += left;
      text.remove_prefix(6);
    } else if (text.starts_with("{when}")) {
      filled += when;
      text.remove_prefix(6);
    } else {
      filled += text.front();
      text.remove_prefix(1);
    }
  }
  return filled;
}

std::string LocalDateTime(std::time_t when) {
  struct tm local {};
  if (localtime_r(&when, &local) == nullptr) return {};
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return std::string(text, length);
}

ExitStatus RemindAbout(RemindedDrive drive, orsel::LockState lockState, const orsel::TimeStatus& time,
                       const LeadTime& lead, Console& console, Desktop& desktop,
                       const std::string& statePath) {
  const std::optional<ReminderDue> due = ReminderFor(lockState, time, lead.Seconds());
  if (!due) return kExitDone;
  const std::time_t now = console.Now();
  const StoredReminder stored = ReadReminderState(statePath);
  if (stored.untrusted) console.Message(Translate(texts::kStateFileUntrusted) + ": " + statePath);
  // An untrusted file yields no stored time, so the reminder goes ahead after the message above.
  if (!NagWindowPassed(stored.reminded, now, due->secondsLeft)) return kExitDone;

  const std::string left = auth::FormatRemainingTime(time);
  const std::string when = LocalDateTime(now + static_cast<std::time_t>(due->secondsLeft));
  console.Message(FillReminderText(Translate(texts::kReminderLine), drive.index, left, when));
  const NotificationAnswer answer =
      desktop.Show({.appName = "orsel",
                    .icon = "orsel-auth",
                    .desktopEntry = "orsel-auth",
                    .summary = Translate(texts::kReminderSummary),
                    .body = FillReminderText(Translate(texts::kReminderBody), drive.index, left, when),
                    .urgency = static_cast<uint8_t>(due->urgency),
                    .actionKey = "unlock",
                    .actionLabel = Translate(texts::kUnlockNow)});
  // Leaving the state unwritten lets the next run try the desktop again instead of waiting out the
  // window.
  if (answer == NotificationAnswer::kNotShown) return kExitDone;
  // A failed write is only reported: the user may have asked to unlock, and that must still
  // happen.
  if (const int failed = WriteReminderState(statePath, now); failed != 0) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): orsel runs one thread
    console.Message(Translate(texts::kCannotWriteState) + ": " + statePath + ": " + std::strerror(failed));
  }
  if (answer != NotificationAnswer::kActionInvoked) return kExitDone;
  if (const int failed = desktop.Start(AuthCommandForIndex(drive.index, drive.attached)); failed != 0) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): orsel runs one thread
    console.Message(Translate(texts::kCannotStartAuth) + ": " + std::strerror(failed));
    return kExitRefused;
  }
  return kExitDone;
}

}  // namespace cli
