/*
 * Decides whether a drive's coming erasure calls for a reminder, shows it and remembers having
 * done so. RemindAbout leads: ReminderFor judges the time left, NagWindowPassed the time since the
 * last reminder, and the desktop's answer decides whether orsel-auth is started. The memory is one
 * small file per deadline, named by the figure EraseDeadline gives, so drives with the same
 * deadline share a file and a DeadlineReminders. WriteReminderState replaces that file whole, and
 * ReadReminderState treats a file it cannot accept as no earlier reminder.
 * RemoveStaleReminderStates clears files whose deadline has passed.
 */
#include "notifier/reminder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include "auth/rules/remaining_time.h"
#include "notifier/texts.h"
#include "process/c_runtime.h"
#include "process/whole_buffer.h"
#include "text/translation.h"

namespace notifier {

namespace {

// A state file is one number and a newline; anything larger is not ours.
constexpr off_t kMaxStateFileSize = 64;

// Tested by exclusion: a state other than these two counts as a key that can still be erased.
bool KeyPresent(orsel::LockState state) {
  return state != orsel::LockState::kUnsecured && state != orsel::LockState::kLost;
}

// The state files' names: the deadline, and the drive's number of old.
constexpr std::string_view kStatePrefix = "reminder-";
constexpr std::string_view kOldStatePrefix = "last-reminder-";

// A regular file this user owns and nobody else may write: what a state
// file must be to be believed, and to be removed.
bool OwnStateFile(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
         info.st_size <= kMaxStateFileSize;
}

// The number after `prefix` in a state file's name, digits only.
std::optional<long long> NumberAfter(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  // from_chars would take a leading minus sign, so the first character is checked here;
  // "reminder-12x" fails below, where the number must reach the end of the name.
  if (name.empty() || name.front() < '0' || name.front() > '9') return std::nullopt;
  long long value = 0;
  const auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (failed != std::errc{} || end != name.data() + name.size()) return std::nullopt;
  return value;
}

// Keeps out the minus sign that from_chars accepts for a signed number, and the empty text.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The whole of `text` as a number that fits `value`.
template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failed == std::errc{} && end == text.data() + text.size();
}

bool DaysOfMonthFit(uint16_t year, uint8_t month, uint8_t day) {
  constexpr uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes the table. 29 February fits in 2000 and 2024 but not in
  // 2100.
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The drive clock in UTC epoch seconds; nothing when it is invalid or a
// field is out of its range (a damaged record is no time to key by).
std::optional<std::time_t> DriveClockSeconds(const orsel::TimeStatus& time) {
  if (time.ClockInvalid()) return std::nullopt;
  const uint16_t year = time.Year();
  if (year < 1970 || year > 9999 || !DaysOfMonthFit(year, time.Month(), time.Day()) || time.Hour() > 23 ||
      time.Minute() > 59 || time.Second() > 59)
    return std::nullopt;
  // Days from the civil date (proleptic Gregorian, March-based year).
  const int64_t y = static_cast<int64_t>(year) - (time.Month() <= 2 ? 1 : 0);
  // The year is at least 1969 here, so plain division rounds down as the era needs.
  const int64_t era = y / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t month = time.Month();
  // Counted from 1 March, so that a leap day comes last and shifts no other month: 1 March gives
  // 0, 1 January gives 306.
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + time.Day() - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. That date has y
  // 1969, era 4 and dayOfEra 135080: 584388 + 135080 - 719468 = 0.
  const int64_t days = era * 146097 + dayOfEra - 719468;
  const int64_t seconds = int64_t{time.Hour()} * orsel::kSecondsPerHour +
                          int64_t{time.Minute()} * orsel::kSecondsPerMinute + time.Second();
  return static_cast<std::time_t>(days * orsel::kSecondsPerDay + seconds);
}

// Makes each folder of `path` up to its last '/' that does not exist yet.
bool MakeFolders(const std::string& path) {
  // The search starts at 1 to skip the root's own slash. The part after the last slash is the
  // file's name and is not made.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

// Nothing is due without an erase period, after the period has expired, or with no key to lose.
// Exactly `leadSeconds` left is already due, and exactly one day left is already critical.
std::optional<ReminderDue> ReminderFor(orsel::LockState lockState, const orsel::TimeStatus& time,
                                       uint32_t leadSeconds) {
  if (time.ErasePeriodSeconds() == 0 || time.Expired() || !KeyPresent(lockState)) return std::nullopt;
  const uint32_t left = auth::RemainingSeconds(time);
  if (left > leadSeconds) return std::nullopt;
  return ReminderDue{left, left <= orsel::kSecondsPerDay ? Urgency::kCritical : Urgency::kNormal};
}

bool NagWindowPassed(std::optional<std::time_t> lastReminded, std::time_t now, uint32_t secondsLeft) {
  // A last reminder later than `now` means the clock was set back; waiting for it to catch up
  // could silence reminders past the erasure.
  if (!lastReminded || *lastReminded > now) return true;
  // Reminded five hours ago, a drive with two days left stays quiet, while one with 20 hours left
  // is reminded again.
  const std::time_t window =
      secondsLeft > orsel::kSecondsPerDay ? orsel::kSecondsPerDay : orsel::kSecondsPerHour;
  return now - *lastReminded >= window;
}

// The deadline serves as a key between runs, so it must come out the same each time. By the
// drive's own clock, time and elapsed seconds advance together and their difference stays put; by
// `now`, small differences between the readings are rounded away.
std::time_t EraseDeadline(const orsel::TimeStatus& time, std::time_t now) {
  const auto period = static_cast<std::time_t>(time.ErasePeriodSeconds());
  const auto elapsed = static_cast<std::time_t>(time.ElapsedSeconds());
  if (const std::optional<std::time_t> clock = DriveClockSeconds(time)) return *clock + period - elapsed;
  const std::time_t deadline = now + period - elapsed;
  // The remainder is taken twice so that it is not negative for a deadline before 1970. Were the
  // rounding 600, 800 would become 600 and 1000 would become 1200; the exact half goes up.
  const std::time_t below =
      deadline - ((deadline % kDeadlineRounding) + kDeadlineRounding) % kDeadlineRounding;
  return deadline - below < kDeadlineRounding / 2 ? below : below + kDeadlineRounding;
}

// A relative path is passed over as if unset. The empty string means there is no place for state,
// and the functions taking a path or folder check for it.
std::string ReminderStateFolder(const char* xdgStateHome, const char* home) {
  if (xdgStateHome != nullptr && xdgStateHome[0] == '/') return std::string(xdgStateHome) + "/orsel";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/orsel";
  return {};
}

std::string ReminderStatePath(const char* xdgStateHome, const char* home, std::time_t deadline) {
  const std::string folder = ReminderStateFolder(xdgStateHome, home);
  if (folder.empty()) return {};
  return folder + "/" + std::string(kStatePrefix) + std::to_string(deadline);
}

void RemoveStaleReminderStates(const std::string& folder, std::time_t now,
                               const std::vector<std::time_t>& attached) {
  if (folder.empty()) return;
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderFd < 0) return;
  DIR* entries = fdopendir(folderFd);
  if (entries == nullptr) {
    // fdopendir takes over the descriptor only when it succeeds; after that closedir closes it, so
    // it must not be closed twice.
    close(folderFd);
    return;
  }
  // Names are gathered first and removed afterwards, as removing entries while readdir walks the
  // folder may change what it returns.
  std::vector<std::string> stale;
  // NOLINTNEXTLINE(concurrency-mt-unsafe): orsel runs one thread, and the stream is its own
  while (const dirent* entry = readdir(entries)) {
    const std::string_view name = entry->d_name;
    // Files named by a drive's number go whatever their age. The two prefixes cannot both match
    // one name.
    bool remove = NumberAfter(name, kOldStatePrefix).has_value();
    if (const std::optional<long long> deadline = NumberAfter(name, kStatePrefix)) {
      // A passed deadline keeps its file while a drive read in this run still has it.
      remove = *deadline < now - kStateKeptPastDeadline &&
               std::find(attached.begin(), attached.end(), *deadline) == attached.end();
    }
    if (remove) stale.emplace_back(name);
  }
  for (const std::string& name : stale) {
    struct stat info {};
    // Looked up through the open folder and without following a link, so a symbolic link is judged
    // as itself and stays.
    if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && OwnStateFile(info))
      unlinkat(folderFd, name.c_str(), 0);
  }
  closedir(entries);
}

std::optional<ReminderState> ParseReminderState(std::string_view text) {
  // The newline ends a complete file, so a text cut short is refused rather than read as a smaller
  // number.
  if (!text.ends_with('\n')) return std::nullopt;
  text.remove_suffix(1);
  const std::size_t space = text.find(' ');
  const std::string_view time = text.substr(0, space);
  ReminderState state;
  long long value = 0;
  if (!AllDigits(time) || !ReadNumber(time, value)) return std::nullopt;
  state.reminded = static_cast<std::time_t>(value);
  // One drive is written as the single figure older versions wrote.
  if (space != std::string_view::npos) {
    const std::string_view drives = text.substr(space + 1);
    // "1700000000 3" names three drives. A count of 0 or 1 is refused, as is "3 4", whose space is
    // no digit.
    if (!AllDigits(drives) || !ReadNumber(drives, state.drives) || state.drives < 2) return std::nullopt;
  }
  return state;
}

// The counterpart of ParseReminderState, which refuses a written 0: `drives` must be at least 1,
// as it is in RemindAbout, which counts up before writing.
std::string ReminderStateText(const ReminderState& state) {
  std::string text = std::to_string(state.reminded);
  if (state.drives != 1) text += " " + std::to_string(state.drives);
  return text + "\n";
}

StoredReminder ReadReminderState(const std::string& path) {
  if (path.empty()) return {};
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the type is
  // checked only once it is open.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  std::string text;
  StoredReminder stored;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxStateFileSize) {
    if (!OwnStateFile(info)) {
      // Type and size have passed by now, so the owner or the write permissions are wrong. The
      // content is not read, and the caller can report it.
      stored.untrusted = true;
    } else {
      // One byte more than allowed, so that a file grown since fstat shows as 65 bytes and is
      // dropped.
      char buffer[kMaxStateFileSize + 1];
      const orsel::Transferred got = orsel::ReadFull(fd, buffer, sizeof buffer);
      if (got.error == 0 && got.bytes <= kMaxStateFileSize) text.assign(buffer, got.bytes);
    }
  }
  close(fd);
  if (const std::optional<ReminderState> state = ParseReminderState(text)) {
    stored.reminded = state->reminded;
    stored.drives = state->drives;
  }
  return stored;
}

int WriteReminderState(const std::string& path, std::time_t reminded, uint32_t drives) {
  if (path.empty()) return ENOENT;
  if (!MakeFolders(path)) return errno;
  // In the same folder as the target, since rename cannot cross file systems. mkostemp fills in
  // the X's in place and creates the file for its owner only, as OwnStateFile requires.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  const std::string text = ReminderStateText({.reminded = reminded, .drives = drives});
  int failed = orsel::WriteFull(fd, text).error;
  // An error found only on closing counts too, but does not hide an earlier one. The old state is
  // replaced only when everything has succeeded.
  if (close(fd) != 0 && failed == 0) failed = errno;
  if (failed == 0 && rename(temporary.c_str(), path.c_str()) != 0) failed = errno;
  if (failed != 0) unlink(temporary.c_str());
  return failed;
}

std::string LocalDateTime(std::time_t when) {
  struct tm local {};
  // An empty string when the time cannot be expressed as a local date.
  if (localtime_r(&when, &local) == nullptr) return {};
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return std::string(text, length);
}

std::optional<uint32_t> IndexOfRemindedDrive(const std::vector<AttachedDrive>& attached,
                                             const RemindedDrive& drive) {
  for (uint32_t index = 0; index < attached.size(); ++index) {
    if (drive.handle != 0 && attached[index].handle == drive.handle) {
      // The same drive, but no longer with the deadline the reminder spoke of: its action is
      // treated as out of date.
      if (attached[index].deadline != drive.deadline) return std::nullopt;
      return index;
    }
  }
  return std::nullopt;
}

// Returns kDone also when nothing was due, shown or chosen; other results come only from an action
// that could not be carried out. `reminders` is shared by the drives with this deadline and
// changes from call to call.
orsel::ExitStatus RemindAbout(RemindedDrive drive, orsel::LockState lockState, const orsel::TimeStatus& time,
                              uint32_t leadSeconds, Reporter& reporter, Desktop& desktop,
                              DeadlineReminders& reminders, const DrivesNow& drivesNow) {
  const std::optional<ReminderDue> due = ReminderFor(lockState, time, leadSeconds);
  if (!due) return orsel::ExitStatus::kDone;
  const std::time_t now = reporter.Now();
  const std::string& statePath = reminders.statePath;
  // Read once per deadline and kept: the next drive is judged by the state before this run. Read
  // again, the file would hold the reminder just written and silence that drive.
  if (!reminders.stored) {
    reminders.stored = ReadReminderState(statePath);
    if (reminders.stored->untrusted)
      reporter.Message(orsel::Tr(texts::kStateFileUntrusted) + ": " + statePath);
  }
  const StoredReminder& stored = *reminders.stored;
  // A drive with this deadline that the last reminder did not name.
  const bool unnamed = stored.drives < reminders.drivesDue;
  // With one drive stored and two due, both are reminded even inside the window, as the file does
  // not tell which was named.
  if (!unnamed && !NagWindowPassed(stored.reminded, now, due->secondsLeft)) return orsel::ExitStatus::kDone;

  const std::string left = auth::FormatRemainingTime(time);
  const std::string when = LocalDateTime(now + static_cast<std::time_t>(due->secondsLeft));
  reporter.Message(FillReminderText(orsel::Tr(texts::kReminderLine), drive.index, left, when));
  const NotificationAnswer answer = desktop.Show(
      DriveNotification(orsel::Tr(texts::kReminderSummary),
                        FillReminderText(orsel::Tr(texts::kReminderBody), drive.index, left, when),
                        due->urgency, orsel::Tr(texts::kUnlockNow)));
  // Not recorded, so that the next run tries the desktop again instead of waiting out the window.
  if (answer == NotificationAnswer::kNotShown) return orsel::ExitStatus::kDone;
  ++reminders.shown;
  // `now` dates from before the wait, so the window runs from when the reminder was shown. Of two
  // drives, the first writes 1 and the second 2. A failed write is reported, but the answer is
  // still acted on.
  if (const int failed = WriteReminderState(statePath, now, reminders.shown); failed != 0) {
    reporter.Message(orsel::Tr(texts::kCannotWriteState) + ": " + statePath + ": " +
                     orsel::ErrorText(failed));
  }
  if (answer != NotificationAnswer::kActionInvoked) return orsel::ExitStatus::kDone;
  // The listing may have changed while the notification waited: its number
  // then names another drive, whose failures a password typed would add to.
  const std::vector<AttachedDrive> attached = drivesNow();
  const std::optional<uint32_t> index = IndexOfRemindedDrive(attached, drive);
  if (!index) {
    reporter.Message(orsel::Tr(texts::kNotifiedDriveGone));
    return orsel::ExitStatus::kNoDrive;
  }
  // The number and the count come from the same new search, so they fit each other.
  const auto count = static_cast<uint32_t>(attached.size());
  if (const int failed = desktop.Start(AuthCommandForIndex(*index, count)); failed != 0) {
    reporter.Message(orsel::Tr(texts::kCannotStartAuth) + ": " + orsel::ErrorText(failed));
    return orsel::ExitStatus::kRefused;
  }
  return orsel::ExitStatus::kDone;
}

}  // namespace notifier
