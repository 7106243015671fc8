// The reminder's decisions: when one is due and how urgent, when the last
// one keeps the next back, the file that remembers it, and --before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/remind.h"
#include "cli/texts.h"

namespace cli {
namespace {

using orsel::LockState;

// Both in seconds, the unit of the period, the elapsed time, the lead and the time left, so the
// cases below can be written as sums of them.
constexpr uint32_t kDay = 86400;
constexpr uint32_t kHour = 3600;

// The expired flag is set from the argument and never worked out from the two numbers, so a case
// about a period that has run out must pass both an elapsed time beyond the period and `true`.
orsel::TimeStatus Time(uint32_t period, uint32_t elapsed, bool expired = false) {
  orsel::TimeStatus time;
  time.SetErasePeriodSeconds(period);
  time.SetElapsedSeconds(elapsed);
  if (expired) time.SetTimeFlags(orsel::TimeStatus::kExpiredBit);
  return time;
}

// The time left is the period less the elapsed time: 3 days less 1 day leaves 2. A reminder is due
// when that is no more than the lead, and it turns critical at one day or less. The lock state is
// checked as well: no key or a lost key gives none, while a key still pending does.
TEST(ReminderFor, DueOnlyWithTheErasureOnAKeyHeldAndTheDeadlineWithinTheLead) {
  struct Case {
    const char* name;
    LockState state;
    orsel::TimeStatus time;
    uint32_t lead;
    // Empty when no reminder is due; otherwise the seconds left and the urgency.
    std::optional<ReminderDue> due;
  };
  // Both limits are tried on either side: 172800 s left against a lead of 172800 is due and 172801
  // is not; 86401 s left is normal and 86400 critical. A period of 0 means no erasure, however
  // long the lead.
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
  for (const Case& c : cases) {
    EXPECT_EQ(ReminderFor(c.state, c.time, c.lead), c.due) << c.name;
  }
}

// The time left picks the gap kept between two reminders. One sent an hour ago still holds the
// next back with 86401 s left, but no longer with 86400.
TEST(NagWindowPassed, ADayApartWhileMoreThanADayIsLeftAnHourInTheLastDay) {
  // A fixed present, handed in as an argument, keeps the results independent of the machine's
  // clock.
  constexpr std::time_t kNow = 1'800'000'000;
  struct Case {
    const char* name;
    std::optional<std::time_t> last;
    uint32_t left;
    bool passed;
  };
  // Each gap includes its end: exactly a day or an hour later counts as passed, a second less does
  // not. A last reminder in the future counts as passed too, or a clock set back would silence the
  // reminders until it caught up.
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

// The first folder is used only if absolute; relative, empty and null ones all fall back to the
// home folder. A home that is null or relative is no base either.
TEST(ReminderState, PathFollowsTheBaseDirectoryRules) {
  EXPECT_EQ(ReminderStatePath("/x/state", "/home/u"), "/x/state/orsel/last-reminder");
  EXPECT_EQ(ReminderStatePath("relative", "/home/u"), "/home/u/.local/state/orsel/last-reminder");
  EXPECT_EQ(ReminderStatePath("", "/home/u"), "/home/u/.local/state/orsel/last-reminder");
  EXPECT_EQ(ReminderStatePath(nullptr, "/home/u"), "/home/u/.local/state/orsel/last-reminder");
  EXPECT_EQ(ReminderStatePath(nullptr, nullptr), "");
  EXPECT_EQ(ReminderStatePath(nullptr, "home"), "");
}

TEST(ReminderState, TextReadsBackAndDamageReadsAsNone) {
  EXPECT_EQ(ParseReminderState(ReminderStateText(1'800'000'000)), 1'800'000'000);
  // Zero is a valid time and must stay distinct from "no reminder yet".
  EXPECT_EQ(ParseReminderState("0\n"), 0);
  // The accepted form is digits and exactly one newline. A missing newline may mean a file cut
  // short, so even good digits are refused without it; so are signs, blanks, letters, a second
  // newline and a number too large for the time type.
  for (const char* damaged : {"", "\n", "1800000000", "-5\n", "+5\n", "18 00\n", "12x\n", "1800000000\n\n",
                              "99999999999999999999999\n"}) {
    EXPECT_EQ(ParseReminderState(damaged), std::nullopt) << '"' << damaged << '"';
  }
}

class ReminderStateFile : public testing::Test {
 protected:
  void SetUp() override {
    // An array, not a pointer to the literal: mkdtemp writes the folder's real name over the X's.
    char folder[] = "/tmp/orsel-reminder-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = folder;
    path_ = root_ + "/state/orsel/last-reminder";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Puts any text in place without going through WriteReminderState. The stream is a temporary,
  // closed at the end of its statement, so the text is in the file before the test reads it.
  void Write(const std::string& text) {
    std::filesystem::create_directories(root_ + "/state/orsel");
    std::ofstream(path_) << text;
  }

  std::string root_;
  std::string path_;
};

TEST_F(ReminderStateFile, WrittenWithItsFoldersAndReadBack) {
  EXPECT_EQ(ReadReminderState(path_), std::nullopt);
  ASSERT_TRUE(WriteReminderState(path_, 1'800'000'123));
  EXPECT_EQ(ReadReminderState(path_), 1'800'000'123);
  struct stat info {};
  ASSERT_EQ(stat((root_ + "/state/orsel").c_str(), &info), 0);
  // The mask drops the file type bits; what remains must be access for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_TRUE(WriteReminderState(path_, 1'800'000'456));
  EXPECT_EQ(ReadReminderState(path_), 1'800'000'456);
  // No temporary copy left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ + "/state/orsel"),
                          std::filesystem::directory_iterator{}),
            1);
}

TEST_F(ReminderStateFile, OnlyASmallRegularFileIsRead) {
  Write(std::string(100, '1') + "\n");
  EXPECT_EQ(ReadReminderState(path_), std::nullopt) << "too large";

  // The link's target holds text that would parse, so only refusing the link itself can give no
  // value.
  const std::string planted = root_ + "/planted";
  std::ofstream(planted) << "1800000000\n";
  std::filesystem::remove(path_);
  std::filesystem::create_symlink(planted, path_);
  EXPECT_EQ(ReadReminderState(path_), std::nullopt) << "symlink";

  std::filesystem::remove(path_);
  // Nobody opens the writing end, so a plain blocking open for reading would hang here.
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  EXPECT_EQ(ReadReminderState(path_), std::nullopt) << "FIFO: read without blocking";

  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);
  EXPECT_EQ(ReadReminderState(path_), std::nullopt) << "folder";
  EXPECT_FALSE(WriteReminderState(path_, 1'800'000'000));
}

TEST(ReminderText, PlaceholdersFilledWhereverTheTranslationPutsThem) {
  EXPECT_EQ(FillReminderText("in {left} (at {when}).", "2 d 0 min", "2026-12-18 14:36"),
            "in 2 d 0 min (at 2026-12-18 14:36).");
  EXPECT_EQ(FillReminderText("{when}: {left} {left}", "L", "W"), "W: L L");
  // An unknown or unclosed placeholder stays as written.
  EXPECT_EQ(FillReminderText("{lef} {when", "L", "W"), "{lef} {when");
}

TEST(ReminderText, LocalDateTimeOfTheErasure) {
  // The same instant is shown in two zones, nine hours apart. tzset makes the C library take up
  // the changed TZ.
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  EXPECT_EQ(LocalDateTime(1'797'408'000), "2026-12-16 17:00");
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(LocalDateTime(1'797'408'000), "2026-12-16 08:00");
}

// The views point into `args`, which must outlive the parsing.
std::variant<Request, UsageError> Parse(const std::vector<std::string>& args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  return ParseCommandLine(views);
}

TEST(RemindCommandLine, BeforeInDaysHoursOrMinutes) {
  struct Case {
    std::vector<std::string> args;
    std::optional<LeadTime> before;
    uint32_t seconds;
  };
  // Without the option `before` stays empty, and the default LeadTime supplies the 3 days. The
  // largest lead, 9999 days, is 863913600 s and still fits in 32 bits.
  const std::vector<Case> cases{
      {{"remind"}, std::nullopt, 3 * kDay},
      {{"remind", "--before", "2d"}, LeadTime{LeadUnit::kDays, 2}, 2 * kDay},
      {{"remind", "--before=12h"}, LeadTime{LeadUnit::kHours, 12}, 12 * kHour},
      {{"--before", "90m", "remind"}, LeadTime{LeadUnit::kMinutes, 90}, 90 * 60},
      {{"remind", "--before", "9999d"}, LeadTime{LeadUnit::kDays, 9999}, 9999 * kDay},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    // Stops here on a usage error, since std::get below would throw.
    ASSERT_TRUE(std::holds_alternative<Request>(parsed)) << c.args.back();
    const Request& request = std::get<Request>(parsed);
    EXPECT_EQ(request.command, Command::kRemind);
    EXPECT_EQ(request.before, c.before);
    EXPECT_EQ(request.before.value_or(LeadTime{}).Seconds(), c.seconds);
    // Written back, it reads the same.
    std::vector<std::string> again = ToCommandLine(request);
    EXPECT_EQ(Parse(again), parsed);
  }
}

TEST(RemindCommandLine, RefusesWhatIsNoLeadTime) {
  struct Case {
    std::vector<std::string> args;
    UsageError error;
  };
  // Counts run from 1 to 9999, with a unit required. A bad value is reported by the value itself,
  // a misused option by its name. "-1h" is taken as the value of --before, not as another option,
  // and a second --before is an error rather than an override.
  const std::vector<Case> cases{
      {{"remind", "--before", "0d"}, {texts::kBadLeadTime, "0d"}},
      {{"remind", "--before", "3"}, {texts::kBadLeadTime, "3"}},
      {{"remind", "--before", "3s"}, {texts::kBadLeadTime, "3s"}},
      {{"remind", "--before", "10000d"}, {texts::kBadLeadTime, "10000d"}},
      {{"remind", "--before", "off"}, {texts::kBadLeadTime, "off"}},
      {{"remind", "--before", "-1h"}, {texts::kBadLeadTime, "-1h"}},
      {{"remind", "--before"}, {texts::kMissingValue, "--before"}},
      {{"remind", "--before", "1d", "--before", "2d"}, {texts::kRepeatedOption, "--before"}},
      {{"status", "--before", "1d"}, {texts::kOptionNotForCommand, "--before"}},
      {{"remind", "--json"}, {texts::kOptionNotForCommand, "--json"}},
      {{"remind", "now"}, {texts::kExtraArgument, "now"}},
  };
  for (const Case& c : cases) {
    // The inner parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ(Parse(c.args), (std::variant<Request, UsageError>(c.error))) << c.args.back();
  }
}

}  // namespace
}  // namespace cli
