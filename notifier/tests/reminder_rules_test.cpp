// The reminder's decisions: when one is due and how urgent, when the last
// one keeps the next back, the file that remembers it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "auth/rules/remaining_time.h"
#include "notifier/reminder.h"
#include "notifier/texts.h"
#include "text/translation.h"

namespace notifier {
namespace {

using orsel::LockState;

constexpr uint32_t kDay = 86400;
constexpr uint32_t kHour = 3600;
// orsel remind's lead when --before is not given.
constexpr uint32_t kThreeDays = 3 * kDay;

// Leaves the drive clock unset, so what counts is the time left, the period less the time elapsed:
// Time(3 * kDay, kDay) has 172800 seconds to go. A period of 0 stands for the erasure being off.
orsel::TimeStatus Time(uint32_t period, uint32_t elapsed, bool expired = false) {
  orsel::TimeStatus time;
  time.SetErasePeriodSeconds(period);
  time.SetElapsedSeconds(elapsed);
  if (expired) time.SetTimeFlags(orsel::TimeStatus::kExpiredBit);
  return time;
}

// The limits are tested from both sides. With a lead of two days, 172800 seconds left is due and
// 172801 is not; 86401 seconds left is normal and 86400 is critical. Both comparisons therefore
// include the limit itself.
TEST(ReminderFor, DueOnlyWithTheErasureOnAKeyHeldAndTheDeadlineWithinTheLead) {
  struct Case {
    const char* name;
    LockState state;
    orsel::TimeStatus time;
    uint32_t lead;
    std::optional<ReminderDue> due;
  };
  // The rows that expect nothing keep the other conditions met where they can. "Erasure off" has a
  // lead of 9999 days, so the lead cannot be what holds the reminder back, and the rows without a
  // key have two days left within a lead of three.
  const std::vector<Case> cases{
      {"two days left, lead three", LockState::kLocked, Time(3 * kDay, kDay), 3 * kDay,
       ReminderDue{2 * kDay, Urgency::kNormal}},
      {"exactly the lead left", LockState::kLocked, Time(3 * kDay, kDay), 2 * kDay,
       ReminderDue{2 * kDay, Urgency::kNormal}},
      {"a second more than the lead", LockState::kLocked, Time(3 * kDay, kDay - 1), 2 * kDay, std::nullopt},
      {"a day and a second left", LockState::kUnlocked, Time(3 * kDay, 2 * kDay - 1), 3 * kDay,
       ReminderDue{kDay + 1, Urgency::kNormal}},
      {"exactly a day left: critical", LockState::kUnlocked, Time(3 * kDay, 2 * kDay), 3 * kDay,
       ReminderDue{kDay, Urgency::kCritical}},
      {"a minute left", LockState::kLevel2Locked, Time(3 * kDay, 3 * kDay - 60), kHour,
       ReminderDue{60, Urgency::kCritical}},
      {"key set, not yet in force", LockState::kKeyPending, Time(kDay, 0), kDay,
       ReminderDue{kDay, Urgency::kCritical}},
      {"erasure off", LockState::kLocked, Time(0, 5 * kDay), 9999 * kDay, std::nullopt},
      {"no key", LockState::kUnsecured, Time(3 * kDay, kDay), 3 * kDay, std::nullopt},
      {"key lost", LockState::kLost, Time(3 * kDay, kDay), 3 * kDay, std::nullopt},
      {"period run out", LockState::kLocked, Time(3 * kDay, 4 * kDay, true), 3 * kDay, std::nullopt},
  };
  // EXPECT_EQ lets the loop go on after a failure, so one run reports every row that is wrong.
  for (const Case& c : cases) {
    EXPECT_EQ(ReminderFor(c.state, c.time, c.lead), c.due) << c.name;
  }
}

// The time left picks the length of the window, and the last reminder is then measured against it.
// The same reminder of an hour ago is too recent with 86401 seconds left and old enough with
// 86400.
TEST(NagWindowPassed, ADayApartWhileMoreThanADayIsLeftAnHourInTheLastDay) {
  constexpr std::time_t kNow = 1'800'000'000;
  struct Case {
    const char* name;
    std::optional<std::time_t> last;
    uint32_t left;
    bool passed;
  };
  // Both window limits count as passed: 86400 seconds ago lets the next reminder through and 86399
  // does not. The row dated 10 seconds after now must pass too, or a clock set back would silence
  // the reminders until it caught up.
  const std::vector<Case> cases{
      {"never reminded", std::nullopt, 2 * kDay, true},
      {"a moment ago", kNow, 2 * kDay, false},
      {"a second short of a day", kNow - kDay + 1, 2 * kDay, false},
      {"a day ago", kNow - kDay, 2 * kDay, true},
      {"an hour ago, more than a day left", kNow - kHour, kDay + 1, false},
      {"an hour ago, a day left", kNow - kHour, kDay, true},
      {"a second short of an hour, last day", kNow - kHour + 1, kHour, false},
      {"after now: the clock went back", kNow + 10, 2 * kDay, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NagWindowPassed(c.last, kNow, c.left), c.passed) << c.name;
  }
}

// A relative or empty XDG_STATE_HOME is treated like a missing one and falls back to HOME. HOME
// must be absolute as well: "home" yields an empty path, not one relative to the working
// directory.
TEST(ReminderState, PathFollowsTheBaseDirectoryRulesAndIsKeyedByTheDeadline) {
  EXPECT_EQ(ReminderStatePath("/x/state", "/home/u", 1'800'000'000), "/x/state/orsel/reminder-1800000000");
  EXPECT_EQ(ReminderStatePath("relative", "/home/u", 5), "/home/u/.local/state/orsel/reminder-5");
  EXPECT_EQ(ReminderStatePath("", "/home/u", 5), "/home/u/.local/state/orsel/reminder-5");
  EXPECT_EQ(ReminderStatePath(nullptr, "/home/u", 5), "/home/u/.local/state/orsel/reminder-5");
  EXPECT_EQ(ReminderStatePath(nullptr, nullptr, 5), "");
  EXPECT_EQ(ReminderStatePath(nullptr, "home", 5), "");
  EXPECT_EQ(ReminderStateFolder("/x/state", "/home/u"), "/x/state/orsel");
  EXPECT_EQ(ReminderStateFolder(nullptr, "/home/u"), "/home/u/.local/state/orsel");
  EXPECT_EQ(ReminderStateFolder(nullptr, nullptr), "");
}

// Passes the clock fields on as given, so a row can ask for a date that does not exist, such as 30
// February. It sets no flag, which leaves the date itself as the sole sign of damage.
orsel::TimeStatus Clocked(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                          uint8_t second, uint32_t period, uint32_t elapsed) {
  orsel::TimeStatus time;
  time.SetClock(year, month, day, hour, minute, second);
  time.SetErasePeriodSeconds(period);
  time.SetElapsedSeconds(elapsed);
  return time;
}

// With a valid clock the deadline is clock + period - elapsed: 1797408000 + 259200 - 86400 =
// 1797580800, whatever `now` is. The second row moves the clock and the elapsed time on by the
// same 3601 seconds and must give the same deadline, since the state file is found again by that
// number.
TEST(EraseDeadline, FromTheDriveClockAloneElseTheLocalClockRounded) {
  // 2026-12-16 08:00:00 UTC.
  constexpr std::time_t kClock = 1'797'408'000;
  // A multiple of kDeadlineRounding, as two days are too, so the unrounded deadline sits exactly
  // on a step. Rows a few minutes to either side then show rounding to the nearest step: +240 and
  // -299 seconds fall back to it, +360 goes to the next.
  constexpr std::time_t kNow = 1'800'000'000;  // another day: a valid drive clock is not the local one
  orsel::TimeStatus invalid = Time(3 * kDay, kDay);
  invalid.SetTimeFlags(orsel::TimeStatus::kClockInvalidBit);
  // No flag marks this clock as invalid; the date alone must be found impossible.
  orsel::TimeStatus damaged = Clocked(2026, 2, 30, 8, 0, 0, 3 * kDay, kDay);
  struct Case {
    const char* name;
    orsel::TimeStatus time;
    std::time_t now;
    std::time_t deadline;
  };
  // The leap day row has no period and nothing elapsed, so the answer is the converted clock
  // itself. The epoch row expects 60, which is no multiple of 600: a deadline from a valid drive
  // clock is not rounded.
  const std::vector<Case> cases{
      {"valid clock", Clocked(2026, 12, 16, 8, 0, 0, 3 * kDay, kDay), kNow, kClock + 2 * kDay},
      {"valid clock, an hour and a second on, as long elapsed",
       Clocked(2026, 12, 16, 9, 0, 1, 3 * kDay, kDay + kHour + 1), kNow + 77, kClock + 2 * kDay},
      {"a leap day", Clocked(2028, 2, 29, 0, 0, 0, 0, 0), kNow, 1'835'395'200},
      {"the epoch", Clocked(1970, 1, 1, 0, 0, 0, 60, 0), kNow, 60},
      {"invalid clock: now plus the time left", invalid, kNow, kNow + 2 * kDay},
      {"invalid clock, four minutes on: rounded to the same", invalid, kNow + 4 * 60, kNow + 2 * kDay},
      {"invalid clock, five minutes short: rounded to the same", invalid, kNow - 5 * 60 + 1, kNow + 2 * kDay},
      {"invalid clock, six minutes on: the next step", invalid, kNow + 6 * 60, kNow + 2 * kDay + 600},
      {"damaged clock (30 February): as invalid", damaged, kNow, kNow + 2 * kDay},
      {"month 13: as invalid", Clocked(2026, 13, 1, 0, 0, 0, 3 * kDay, kDay), kNow, kNow + 2 * kDay},
      {"hour 24: as invalid", Clocked(2026, 12, 16, 24, 0, 0, 3 * kDay, kDay), kNow, kNow + 2 * kDay},
      {"before 1970: as invalid", Clocked(1969, 12, 31, 0, 0, 0, 3 * kDay, kDay), kNow, kNow + 2 * kDay},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EraseDeadline(c.time, c.now), c.deadline) << c.name;
  }
}

// The reminded drive is drive 1 of three, handle 12, deadline 200.
TEST(IndexOfRemindedDrive, TheDriveWithItsHandleWhileItsDeadlineHolds) {
  using Attached = std::vector<AttachedDrive>;
  struct Case {
    const char* name;
    Attached attached;
    std::optional<uint32_t> index;
  };
  // In "another with its deadline before it" drives 0 and 1 share deadline 200, and the answer
  // must be 1: the handle picks the drive and the deadline merely confirms it. "Moved up a place"
  // shows that the old number is not relied on.
  const std::vector<Case> cases{
      {"where it was", {{11, 100}, {12, 200}, {13, 300}}, 1},
      {"moved up a place", {{12, 200}, {13, 300}}, 0},
      {"the only drive", {{12, 200}}, 0},
      {"gone", {{11, 100}, {13, 300}}, std::nullopt},
      {"no drive", {}, std::nullopt},
      {"another with its deadline before it", {{11, 200}, {12, 200}}, 1},
      {"gone, another with its deadline left", {{11, 200}, {13, 200}}, std::nullopt},
      {"its deadline moved: accessed, or another drive in its place", {{11, 100}, {12, 900}}, std::nullopt},
      {"its time status unreadable now", {{12, std::nullopt}}, std::nullopt},
      {"a drive without a handle", {{0, 200}, {12, 200}}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IndexOfRemindedDrive(c.attached, {.index = 1, .handle = 12, .deadline = 200}), c.index)
        << c.name;
  }
  // Handle 0 means that there is no handle. Here both handles and both deadlines agree, and still
  // nothing may match, since two drives without a handle would look the same.
  EXPECT_EQ(IndexOfRemindedDrive({{0, 200}}, {.index = 0, .handle = 0, .deadline = 200}), std::nullopt)
      << "no handle names no drive";
}

TEST(ReminderState, TextReadsBackAndDamageReadsAsNone) {
  // Time 0 is a valid time and must not read as "none". The count of 4000000000 is above the
  // signed 32-bit range but fits uint32_t.
  for (const ReminderState state : {ReminderState{1'800'000'000, 1}, ReminderState{0, 1},
                                    ReminderState{1'800'000'000, 2}, ReminderState{5, 4'000'000'000}}) {
    EXPECT_EQ(ParseReminderState(ReminderStateText(state)), state) << ReminderStateText(state);
  }
  // One drive: the single figure of old.
  EXPECT_EQ(ReminderStateText({1'800'000'000, 1}), "1800000000\n");
  EXPECT_EQ(ParseReminderState("1800000000\n"), (ReminderState{1'800'000'000, 1}));
  EXPECT_EQ(ParseReminderState("1800000000 3\n"), (ReminderState{1'800'000'000, 3}));
  // Each state has one accepted spelling. A count of 1 is refused because one drive is written
  // without a count, and a text without its final newline is refused because it may have been cut
  // short. 4294967296 is one more than uint32_t can hold and must not wrap to 0.
  for (const char* damaged :
       {"", "\n", "1800000000", "-5\n", "+5\n", "18 00\n", "12x\n", "1800000000\n\n",
        "99999999999999999999999\n", "1800000000 \n", "1800000000 1\n", "1800000000 0\n", "1800000000 -2\n",
        "1800000000 2 2\n", "1800000000  2\n", "1800000000 4294967296\n", " 2\n"}) {
    EXPECT_EQ(ParseReminderState(damaged), std::nullopt) << '"' << damaged << '"';
  }
}

// Gives each test a folder of its own and a state path two levels below it. Neither level exists
// at first, so a write has to make them.
class ReminderStateFile : public testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char folder[] = "/tmp/orsel-reminder-XXXXXX";
    // A fatal failure here keeps the test body from running, so nothing is written with root_
    // still empty.
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = folder;
    // The reading and writing functions take whatever path they are given, so the name need not
    // follow the reminder-<deadline> form.
    path_ = root_ + "/state/orsel/last-reminder";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Goes around WriteReminderState, so that a test can plant texts the writer would not produce.
  // The unnamed stream is closed at the end of its statement, so the text is on file when this
  // returns.
  void Write(const std::string& text) {
    std::filesystem::create_directories(root_ + "/state/orsel");
    std::ofstream(path_) << text;
  }

  std::string root_;
  std::string path_;
};

TEST_F(ReminderStateFile, WrittenWithItsFoldersAndReadBack) {
  // Nothing exists yet, not even the folder: a missing file is simply no time.
  EXPECT_EQ(ReadReminderState(path_).reminded, std::nullopt);
  ASSERT_EQ(WriteReminderState(path_, 1'800'000'123), 0);
  EXPECT_EQ(ReadReminderState(path_).reminded, 1'800'000'123);
  struct stat info {};
  ASSERT_EQ(stat((root_ + "/state/orsel").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The second write meets an existing file, so this covers the replacement and not just the
  // creation.
  ASSERT_EQ(WriteReminderState(path_, 1'800'000'456), 0);
  EXPECT_EQ(ReadReminderState(path_).reminded, 1'800'000'456);
  EXPECT_FALSE(ReadReminderState(path_).untrusted);
  // No temporary copy left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ + "/state/orsel"),
                          std::filesystem::directory_iterator{}),
            1);
}

// Plants, one after the other at the same path, things that are not a small regular file. Each has
// to read as no time, as if the drive had not been reminded.
TEST_F(ReminderStateFile, OnlyASmallRegularFileIsRead) {
  Write(std::string(100, '1') + "\n");
  EXPECT_EQ(ReadReminderState(path_).reminded, std::nullopt) << "too large";

  // The link's target holds a valid state, so following the link would return a time and fail the
  // check.
  const std::string planted = root_ + "/planted";
  std::ofstream(planted) << "1800000000\n";
  std::filesystem::remove(path_);
  std::filesystem::create_symlink(planted, path_);
  EXPECT_EQ(ReadReminderState(path_).reminded, std::nullopt) << "symlink";

  std::filesystem::remove(path_);
  // Opening a FIFO to read waits for a writer by default, and there is none here: a reader that
  // did not guard against it would hang the test.
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  EXPECT_EQ(ReadReminderState(path_).reminded, std::nullopt) << "FIFO: read without blocking";

  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);
  EXPECT_EQ(ReadReminderState(path_).reminded, std::nullopt) << "folder";
  // A file cannot be renamed over a folder. The errno of that comes back to the caller, who needs
  // it for the message.
  EXPECT_EQ(WriteReminderState(path_, 1'800'000'000), EISDIR);
}

TEST_F(ReminderStateFile, OneOthersMayWriteIsIgnoredAndSaidToBe) {
  // Write access for the group, for others, and for both: either one is enough to distrust the
  // file.
  for (const mode_t mode : {0620, 0602, 0666}) {
    Write("1800000000\n");
    // Set explicitly, since the mode at creation depends on the umask and rewriting an existing
    // file keeps the mode of the round before.
    ASSERT_EQ(chmod(path_.c_str(), mode), 0);
    const StoredReminder stored = ReadReminderState(path_);
    EXPECT_EQ(stored.reminded, std::nullopt) << std::oct << mode;
    EXPECT_TRUE(stored.untrusted) << std::oct << mode;
  }
  // The same text is accepted once nobody else can write it. Being readable by others does no harm
  // to the answer.
  ASSERT_EQ(chmod(path_.c_str(), 0644), 0);
  EXPECT_EQ(ReadReminderState(path_).reminded, 1'800'000'000);
  EXPECT_FALSE(ReadReminderState(path_).untrusted);
}

// The reminder of one drive against a desktop that answers as told.
class ScriptedDesktop : public Desktop {
 public:
  NotificationAnswer answer = NotificationAnswer::kClosed;
  // Filled on every call to Show, even when the answer is kNotShown, so its size counts attempts
  // and not notifications somebody saw.
  std::vector<DesktopNotification> shown;
  NotificationAnswer Show(const DesktopNotification& notification) override {
    shown.push_back(notification);
    return answer;
  }
  // Commands are recorded and not run; the test compares them word by word, program name first.
  std::vector<std::vector<std::string>> started;
  int Start(const std::vector<std::string>& command) override {
    started.push_back(command);
    return 0;
  }
};

class MessageConsole : public Reporter {
 public:
  std::vector<std::string> messages;
  void Message(std::string_view text) override { messages.emplace_back(text); }
  // Time stands still at the value the state files are expected to hold. A second run in a test is
  // thus 0 seconds after the first, well inside the nag window, unless something else brings the
  // reminder back.
  std::time_t Now() const override { return 1'800'000'000; }
};

TEST_F(ReminderStateFile, ReminderNamesItsDriveAndSaysWhatWentWrongWithItsState) {
  const orsel::TimeStatus twoDaysLeft = Time(3 * kDay, kDay);
  // The sixth of six drives, locked, two days left.
  const auto remindDriveFive = [&](MessageConsole& console, ScriptedDesktop& desktop) {
    // A new object for each call makes each call a separate run: the state comes from the file
    // again and not from memory.
    DeadlineReminders reminders(path_);
    // The deadline 77 serves to recognise the drive in the search. The date in the text is worked
    // out apart from it, two days after the reporter's clock.
    return RemindAbout({.index = 5, .handle = 6, .deadline = 77}, LockState::kLocked, twoDaysLeft, kThreeDays,
                       console, desktop, reminders, [] {
                         return std::vector<AttachedDrive>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 77}};
                       });
  };
  {
    MessageConsole console;
    ScriptedDesktop desktop;
    EXPECT_EQ(remindDriveFive(console, desktop), orsel::ExitStatus::kDone);
    ASSERT_EQ(desktop.shown.size(), 1u);
    const std::string left = auth::FormatRemainingTime(twoDaysLeft);
    const std::string when = LocalDateTime(1'800'000'000 + 2 * kDay);
    EXPECT_EQ(desktop.shown[0].body, FillReminderText(orsel::Tr(texts::kReminderBody), 5, left, when));
    // Comparing with FillReminderText would succeed even if the text had lost its {drive}
    // placeholder, as both sides would lack the number. This looks for the number itself.
    EXPECT_NE(desktop.shown[0].body.find(" 5 "), std::string::npos) << desktop.shown[0].body;
    EXPECT_EQ(console.messages,
              std::vector<std::string>{FillReminderText(orsel::Tr(texts::kReminderLine), 5, left, when)});
    EXPECT_NE(console.messages[0].find(" 5 "), std::string::npos) << console.messages[0];
    // A notification that was closed still counts as shown, so its time is kept.
    EXPECT_EQ(ReadReminderState(path_).reminded, 1'800'000'000);
  }
  {
    // Others may write it: reminded as if there were none, and told.
    ASSERT_EQ(chmod(path_.c_str(), 0622), 0);
    MessageConsole console;
    ScriptedDesktop desktop;
    EXPECT_EQ(remindDriveFive(console, desktop), orsel::ExitStatus::kDone);
    // The file holds a time of this very moment from the block before. Had it been believed,
    // nothing would be shown.
    EXPECT_EQ(desktop.shown.size(), 1u);
    // The warning about the file comes first, then the reminder's own line.
    ASSERT_EQ(console.messages.size(), 2u);
    EXPECT_EQ(console.messages[0], orsel::Tr(texts::kStateFileUntrusted) + ": " + path_);
  }
  {
    // Cannot be written: said with its path, and the notification still shown.
    std::filesystem::remove(path_);
    // A folder at the path reads as no state, so the reminder is due, and then makes the write
    // fail. The run still ends with kDone, since the user was reminded.
    std::filesystem::create_directory(path_);
    MessageConsole console;
    ScriptedDesktop desktop;
    desktop.answer = NotificationAnswer::kActionInvoked;
    EXPECT_EQ(remindDriveFive(console, desktop), orsel::ExitStatus::kDone);
    EXPECT_EQ(desktop.shown.size(), 1u);
    // One of several drives: orsel-auth is told which.
    EXPECT_EQ(desktop.started, (std::vector<std::vector<std::string>>{{"orsel-auth", "--drive", "5"}}));
    ASSERT_EQ(console.messages.size(), 2u);
    EXPECT_EQ(console.messages[1],
              orsel::Tr(texts::kCannotWriteState) + ": " + path_ + ": " + std::strerror(EISDIR));
  }
}

// Drives that share a deadline cannot be told apart between runs: each is
// reminded in its own right, naming its number, they share one state, and a
// drive due that the last reminder did not name brings all of theirs back.
TEST_F(ReminderStateFile, DrivesSharingADeadlineAreEachReminded) {
  const orsel::TimeStatus twoDaysLeft = Time(3 * kDay, kDay);
  const std::string left = auth::FormatRemainingTime(twoDaysLeft);
  const std::string when = LocalDateTime(1'800'000'000 + 2 * kDay);
  // The reporter's time plus the two days left: 1800000000 + 172800.
  constexpr std::time_t kDeadline = 1'800'172'800;
  // One run over drives 0 to count - 1, all with kDeadline: the notifications shown.
  const auto run = [&](uint32_t count, NotificationAnswer answer = NotificationAnswer::kClosed) {
    MessageConsole console;
    ScriptedDesktop desktop;
    desktop.answer = answer;
    // Shared by the whole loop, because its count of notifications shown goes into the file. With
    // a new object for each drive that count would start over and the file would not reach 2.
    DeadlineReminders reminders(path_, count);
    for (uint32_t index = 0; index < count; ++index) {
      EXPECT_EQ(RemindAbout({.index = index, .handle = index + 1, .deadline = kDeadline}, LockState::kLocked,
                            twoDaysLeft, kThreeDays, console, desktop, reminders,
                            [] { return std::vector<AttachedDrive>{}; }),
                orsel::ExitStatus::kDone);
    }
    // Each notification goes with one line on standard error. A drive held back says nothing at
    // all, and no state message may slip in.
    EXPECT_EQ(console.messages.size(), desktop.shown.size());
    return desktop.shown;
  };
  const std::vector<DesktopNotification> both = run(2);
  ASSERT_EQ(both.size(), 2u);
  for (uint32_t index = 0; index < 2; ++index)
    EXPECT_EQ(both[index].body, FillReminderText(orsel::Tr(texts::kReminderBody), index, left, when));
  EXPECT_EQ(ReadReminderState(path_).drives, 2u);
  // The last reminder named 2 drives and 2 are due, so the count gives no reason to remind and the
  // nag window decides.
  EXPECT_TRUE(run(2).empty()) << "both named within the day";
  EXPECT_TRUE(run(1).empty()) << "one of the two named";
  // 2 named against 3 due: since nothing tells which one is new, all three are reminded, and the
  // file then says 3.
  EXPECT_EQ(run(3).size(), 3u) << "a third one due: none of them told apart from it";
  EXPECT_EQ(ReadReminderState(path_).drives, 3u);

  // Not shown to anyone (no notification service): nothing kept, all tried again.
  std::filesystem::remove(path_);
  // Two attempts were made although nobody saw them; what matters is the next line, that no time
  // was kept to silence the next run.
  EXPECT_EQ(run(2, NotificationAnswer::kNotShown).size(), 2u);
  EXPECT_EQ(ReadReminderState(path_).reminded, std::nullopt);
  // The state of one drive, as older versions wrote it: a second due is reminded, and so is the first.
  ASSERT_EQ(WriteReminderState(path_, 1'800'000'000 - kHour), 0);
  EXPECT_EQ(run(2).size(), 2u);
}

// "Unlock now" chosen after the listing changed: orsel-auth for the drive
// reminded of (handle 20) where it is now, or nothing, and said.
TEST_F(ReminderStateFile, ActionFindsTheDriveWhereverItIsNow) {
  using Attached = std::vector<AttachedDrive>;
  using Commands = std::vector<std::vector<std::string>>;
  constexpr std::time_t kDeadline = 1'800'172'800;
  struct Case {
    const char* name;
    Attached now;
    orsel::ExitStatus exit;
    Commands started;
  };
  // The reminder was for number 1, handle 20. The number passed to orsel-auth must be the place
  // found in the new listing, and it is left out when a single drive remains. Where the handle is
  // gone, a matching deadline on another drive must not start anything.
  const std::vector<Case> cases{
      {"still drive 1 of 3",
       {{10, 7}, {20, kDeadline}, {30, 9}},
       orsel::ExitStatus::kDone,
       {{"orsel-auth", "--drive", "1"}}},
      {"drive 0 removed: now drive 0 of 2",
       {{20, kDeadline}, {30, 9}},
       orsel::ExitStatus::kDone,
       {{"orsel-auth", "--drive", "0"}}},
      {"a drive attached before it: drive 2 of 3",
       {{40, 5}, {10, 7}, {20, kDeadline}},
       orsel::ExitStatus::kDone,
       {{"orsel-auth", "--drive", "2"}}},
      {"the only drive left: no number", {{20, kDeadline}}, orsel::ExitStatus::kDone, {{"orsel-auth"}}},
      {"another with the same deadline before it",
       {{10, kDeadline}, {20, kDeadline}},
       orsel::ExitStatus::kDone,
       {{"orsel-auth", "--drive", "1"}}},
      {"gone", {{10, 7}, {30, 9}}, orsel::ExitStatus::kNoDrive, {}},
      {"gone, another with the same deadline left", {{10, kDeadline}}, orsel::ExitStatus::kNoDrive, {}},
      {"no drive left", {}, orsel::ExitStatus::kNoDrive, {}},
  };
  for (const Case& c : cases) {
    // The reporter's clock does not move, so the state left by the previous row would keep this
    // row's reminder back.
    std::filesystem::remove(path_);
    MessageConsole console;
    ScriptedDesktop desktop;
    desktop.answer = NotificationAnswer::kActionInvoked;
    int searches = 0;
    DeadlineReminders reminders(path_);
    EXPECT_EQ(RemindAbout({.index = 1, .handle = 20, .deadline = kDeadline}, LockState::kLocked,
                          Time(3 * kDay, kDay), kThreeDays, console, desktop, reminders,
                          [&] {
                            ++searches;
                            return c.now;
                          }),
              c.exit)
        << c.name;
    // One search, made after the action is chosen. A listing taken earlier could not show what
    // changed while the notification was open.
    EXPECT_EQ(searches, 1) << c.name;
    EXPECT_EQ(desktop.shown.size(), 1u) << c.name;
    EXPECT_EQ(desktop.started, c.started) << c.name;
    // back() needs at least one message; the reminder's own line provides it even where nothing
    // went wrong.
    const bool said = console.messages.back() == orsel::Tr(texts::kNotifiedDriveGone);
    EXPECT_EQ(said, c.started.empty()) << c.name;
  }
  // Dismissed: the drives are not searched again.
  std::filesystem::remove(path_);
  // The desktop keeps its default answer, kClosed, so no drive has to be found.
  MessageConsole console;
  ScriptedDesktop desktop;
  int searches = 0;
  DeadlineReminders reminders(path_);
  RemindAbout({.index = 1, .handle = 20, .deadline = kDeadline}, LockState::kLocked, Time(3 * kDay, kDay),
              kThreeDays, console, desktop, reminders, [&] {
                ++searches;
                return Attached{};
              });
  EXPECT_EQ(searches, 0);
  EXPECT_TRUE(desktop.started.empty());
}

// Old states go; what is not plainly ours, or is still of use, stays.
TEST_F(ReminderStateFile, StaleStatesRemovedOnlyWhenTheyAreOurOwnFiles) {
  constexpr std::time_t kNow = 1'800'000'000;
  const std::string folder = root_ + "/state/orsel";
  std::filesystem::create_directories(folder);
  // Sets the mode after the file is made, so that the umask has no say in which files count as
  // writable by others.
  const auto make = [&](const std::string& name, mode_t mode = 0600) {
    std::ofstream(folder + "/" + name) << "1799000000\n";
    chmod((folder + "/" + name).c_str(), mode);
  };
  // One second past the seven days: 1800000000 - 604800 - 1 = 1799395199. The next one,
  // 1799395200, is exactly at the limit and stays, as only more than that is stale.
  const std::string stale = std::to_string(kNow - kStateKeptPastDeadline - 1);
  const std::string edge = std::to_string(kNow - kStateKeptPastDeadline);
  // Thirty days past its deadline and thus old enough to go; being listed as attached is what
  // saves it.
  const std::string attachedStale = std::to_string(kNow - 30 * kDay);
  make("reminder-" + stale);
  make("reminder-" + edge);
  make("reminder-" + std::to_string(kNow + kDay));
  make("reminder-" + attachedStale);
  make("last-reminder-0");
  make("last-reminder-12");
  // From here on the names are close to a state file's or carry a deadline long past, but each has
  // something that rules it out: write access for the group, a trailing letter, another prefix, or
  // not being a regular file.
  make("reminder-5", 0620);
  make("reminder-6x");
  make("reminders-7");
  make("notes");
  std::filesystem::create_directory(folder + "/reminder-8");
  std::ofstream(root_ + "/elsewhere") << "1\n";
  std::filesystem::create_symlink(root_ + "/elsewhere", folder + "/reminder-9");
  ASSERT_EQ(mkfifo((folder + "/reminder-10").c_str(), 0600), 0);

  // The first attached deadline has no file, which must make no difference.
  RemoveStaleReminderStates(folder, kNow, {kNow + 5, std::stoll(attachedStale)});

  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    left.push_back(entry.path().filename().string());
  // Folders are listed in no set order, so both lists are sorted before they are compared.
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected{"notes",
                                    "reminder-" + std::to_string(kNow + kDay),
                                    "reminder-10",
                                    "reminder-5",
                                    "reminder-6x",
                                    "reminder-8",
                                    "reminder-9",
                                    "reminder-" + attachedStale,
                                    "reminder-" + edge,
                                    "reminders-7"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  // Neither the link nor the file it points to may be removed.
  EXPECT_TRUE(std::filesystem::exists(root_ + "/elsewhere"));
  // No folder, or a symlink in its place: nothing done.
  RemoveStaleReminderStates(root_ + "/none", kNow, {});
  std::filesystem::create_directory_symlink(folder, root_ + "/linked");
  // A year later the file at the limit would be stale by far, so its survival shows that the
  // linked folder was not entered.
  RemoveStaleReminderStates(root_ + "/linked", kNow + 365 * kDay, {});
  EXPECT_TRUE(std::filesystem::exists(folder + "/reminder-" + edge));
}

TEST(ReminderText, PlaceholdersFilledWhereverTheTranslationPutsThem) {
  EXPECT_EQ(FillReminderText("in {left} (at {when}).", 0, "2 d 0 min", "2026-12-18 14:36"),
            "in 2 d 0 min (at 2026-12-18 14:36).");
  EXPECT_EQ(FillReminderText("{when}: {left} {left}", 0, "L", "W"), "W: L L");
  // A brace without its end, or a cut name, stays in the text as it is and does not swallow what
  // follows.
  EXPECT_EQ(FillReminderText("{lef} {when", 0, "L", "W"), "{lef} {when");
  EXPECT_EQ(FillReminderText("drive {drive}: {left}", 12, "L", "W"), "drive 12: L");
}

TEST(ReminderText, LocalDateTimeOfTheErasure) {
  // Local time depends on the process's time zone, and tzset makes the new TZ take effect. The
  // same instant reads 17:00 in Tokyo, nine hours ahead of 08:00 UTC. The setting outlives the
  // test, which leaves it at UTC.
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  EXPECT_EQ(LocalDateTime(1'797'408'000), "2026-12-16 17:00");
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(LocalDateTime(1'797'408'000), "2026-12-16 08:00");
}

}  // namespace
}  // namespace notifier
