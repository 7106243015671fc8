// The form of orsel's command line: what each spelling asks for, what is
// refused and why, and that an accepted request written back as a command
// line reads the same.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/testing/request_command_line.h"
#include "cli/texts.h"

namespace cli {
namespace {

// Takes the arguments without a program name. The views borrow the strings of args and last only
// for this call.
orsel::Result<Request, UsageError> Parse(const std::vector<std::string>& args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  return ParseCommandLine(views);
}

// A command line and the whole request it must give. Fields a case does not name keep their
// defaults, so the comparison also catches one that was set by mistake.
struct Accepted {
  std::vector<std::string> args;
  Request request;
};

// Checks each case twice: the parse must equal the expected request, and that request written by
// ToCommandLine must parse to the same again. The second pass also tries spellings the list does
// not have, such as --interval=5.000 for the case typed as --interval 5.
TEST(CommandLine, ReadsEveryCommandWithItsOptionsInAnyOrder) {
  const PeriodArgument fiveMinutes{PeriodUnit::kMinutes, 5};
  // Options stand before or after the command, values follow as the next argument or after =, and
  // -- may come before the positional period. PeriodArgument{} is what off gives. The intervals
  // 0.1 and 3600 are the two ends of the range, 100 and 3'600'000 milliseconds.
  const std::vector<Accepted> cases{
      {{"status"}, {.command = Command::kStatus}},
      {{"status", "--json"}, {.command = Command::kStatus, .json = true}},
      {{"--json", "status"}, {.command = Command::kStatus, .json = true}},
      {{"status", "--raw"}, {.command = Command::kStatus, .raw = true}},
      {{"--raw", "--drive=1", "status"}, {.command = Command::kStatus, .raw = true, .drive = 1}},
      {{"unlock"}, {.command = Command::kUnlock}},
      {{"unlock", "--password-fd", "3"}, {.command = Command::kUnlock, .passwordFd = 3}},
      {{"--password-fd=7", "unlock"}, {.command = Command::kUnlock, .passwordFd = 7}},
      {{"setup", "--limit", "3", "--erase-after", "5m"},
       {.command = Command::kSetup, .retryLimit = 3, .period = fiveMinutes}},
      {{"setup", "--erase-after=off", "--limit=99"},
       {.command = Command::kSetup, .retryLimit = 99, .period = PeriodArgument{}}},
      {{"setup", "--limit", "1", "--erase-after", "9999d", "--password-fd", "0"},
       {.command = Command::kSetup,
        .passwordFd = 0,
        .retryLimit = 1,
        .period = PeriodArgument{PeriodUnit::kDays, 9999}}},
      {{"change-password", "--limit", "10"}, {.command = Command::kChangePassword, .retryLimit = 10}},
      {{"set-erase-period", "30d"},
       {.command = Command::kSetErasePeriod, .period = PeriodArgument{PeriodUnit::kDays, 30}}},
      {{"set-erase-period", "--", "off"}, {.command = Command::kSetErasePeriod, .period = PeriodArgument{}}},
      {{"set-clock"}, {.command = Command::kSetClock}},
      {{"reset"}, {.command = Command::kReset}},
      {{"reset", "--yes"}, {.command = Command::kReset, .yes = true}},
      {{"list"}, {.command = Command::kList}},
      {{"list", "--json"}, {.command = Command::kList, .json = true}},
      // --drive for every command but list, before or after its name.
      {{"--drive", "1", "status", "--json"}, {.command = Command::kStatus, .json = true, .drive = 1}},
      {{"unlock", "--drive=0"}, {.command = Command::kUnlock, .drive = 0}},
      {{"--drive", "2", "reset", "--yes"}, {.command = Command::kReset, .yes = true, .drive = 2}},
      {{"set-clock", "--drive", "1"}, {.command = Command::kSetClock, .drive = 1}},
      {{"unlock", "--ask-password"}, {.command = Command::kUnlock, .askPassword = true}},
      {{"unlock", "--ask-password", "--tries", "5", "--timeout=90"},
       {.command = Command::kUnlock, .askPassword = true, .tries = 5, .timeoutSeconds = 90}},
      {{"watch"}, {.command = Command::kWatch}},
      {{"watch", "--interval", "5"}, {.command = Command::kWatch, .intervalMilliseconds = 5000}},
      {{"--interval=0.2", "watch"}, {.command = Command::kWatch, .intervalMilliseconds = 200}},
      {{"watch", "--interval", "0.1"}, {.command = Command::kWatch, .intervalMilliseconds = 100}},
      {{"watch", "--interval", "1.25"}, {.command = Command::kWatch, .intervalMilliseconds = 1250}},
      {{"watch", "--interval", "3600"}, {.command = Command::kWatch, .intervalMilliseconds = 3'600'000}},
      // Out of the dialogs' ranges, but well formed: the commands refuse them.
      {{"setup", "--limit", "0", "--erase-after", "0m"},
       {.command = Command::kSetup, .retryLimit = 0, .period = PeriodArgument{PeriodUnit::kMinutes, 0}}},
  };
  for (const Accepted& c : cases) {
    const std::string line = ::testing::PrintToString(c.args);
    const auto parsed = Parse(c.args);
    // ASSERT leaves the test here, because a refused line holds an error and no request to
    // compare.
    ASSERT_TRUE(parsed) << line << ": " << parsed.Error().text.AsWritten();
    EXPECT_EQ(*parsed, c.request) << line;
    // Written from the expected request, so a wrong parse above does not also decide what is tried
    // here.
    const auto again = Parse(ToCommandLine(c.request));
    ASSERT_TRUE(again) << line << " written back: " << again.Error().text.AsWritten();
    EXPECT_EQ(*again, *parsed) << line << " written back";
  }
}

// A version request comes back bare: the command next to it is dropped, and frob or an unknown
// option no longer matters. With --help as well, help wins and the version flag is not set.
TEST(CommandLine, VersionWinsOverAllButHelp) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--version"}, {"status", "--version"}, {"--version", "frob", "--no-such-option"}}) {
    const auto parsed = Parse(args);
    ASSERT_TRUE(parsed) << ::testing::PrintToString(args);
    EXPECT_EQ(*parsed, Request{.version = true}) << ::testing::PrintToString(args);
  }
  const auto help = Parse({"--version", "--help"});
  ASSERT_TRUE(help);
  EXPECT_EQ(*help, Request{.help = true});
}

// Unlike the version, help keeps the command, which is found even when it comes after --help. What
// is wrong behind them is passed over: an unknown option, or tomorrow, which is no period.
TEST(CommandLine, HelpWinsWhereverItStandsAndWhateverElseIsWrong) {
  const std::vector<std::pair<std::vector<std::string>, Command>> cases{
      {{"--help"}, Command::kNone},
      {{"-h"}, Command::kNone},
      {{"setup", "--help"}, Command::kSetup},
      {{"--help", "reset", "--no-such-option"}, Command::kReset},
      {{"set-erase-period", "--help", "tomorrow"}, Command::kSetErasePeriod},
  };
  for (const auto& [args, command] : cases) {
    const auto parsed = Parse(args);
    ASSERT_TRUE(parsed) << ::testing::PrintToString(args);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(*parsed, (Request{.command = command, .help = true}));
  }
}

// The error pairs a text with the argument it blames. Where no argument is at fault, as with a
// missing command, the case leaves it at its default.
struct Refused {
  std::vector<std::string> args;
  UsageError error;
};

// Checks both the reason and the argument named. For a malformed value that is the value itself,
// such as 0.099; for an option that is repeated, misplaced or without its value, it is the
// option's name.
TEST(CommandLine, RefusesWhatIsMalformedNamingTheArgumentAtFault) {
  // Several cases sit on an edge: 1234567890 has ten digits, 10000d is one past 9999d, and 0.099
  // and 3600.001 lie just outside the interval's range. A leading dash makes -5m an unknown option
  // where the period is expected, while -1 right after --password-fd is taken as that option's
  // value. When --raw meets --json, --raw is blamed in either order.
  const std::vector<Refused> cases{
      {{}, {texts::kNoCommand}},
      {{"--json"}, {texts::kNoCommand}},
      {{"lock"}, {texts::kUnknownCommand, "lock"}},
      {{"status", "--verbose"}, {texts::kUnknownOption, "--verbose"}},
      {{"status", "--json=yes"}, {texts::kUnknownOption, "--json=yes"}},
      {{"status", "--yes"}, {texts::kOptionNotForCommand, "--yes"}},
      {{"unlock", "--json"}, {texts::kOptionNotForCommand, "--json"}},
      {{"set-clock", "--password-fd", "3"}, {texts::kOptionNotForCommand, "--password-fd"}},
      {{"change-password", "--limit", "3", "--erase-after", "5m"},
       {texts::kOptionNotForCommand, "--erase-after"}},
      {{"status", "--json", "--json"}, {texts::kRepeatedOption, "--json"}},
      {{"status", "--raw", "--json"}, {texts::kJsonConflict, "--raw"}},
      {{"--json", "status", "--raw"}, {texts::kJsonConflict, "--raw"}},
      {{"status", "--raw", "--raw"}, {texts::kRepeatedOption, "--raw"}},
      {{"list", "--raw"}, {texts::kOptionNotForCommand, "--raw"}},
      {{"status", "--raw=yes"}, {texts::kUnknownOption, "--raw=yes"}},
      {{"setup", "--limit", "3", "--limit", "4", "--erase-after", "off"},
       {texts::kRepeatedOption, "--limit"}},
      {{"setup", "--limit", "3", "--erase-after", "off", "--erase-after", "5m"},
       {texts::kRepeatedOption, "--erase-after"}},
      {{"unlock", "--password-fd"}, {texts::kMissingValue, "--password-fd"}},
      {{"unlock", "--password-fd", "-1"}, {texts::kNotANumber, "-1"}},
      {{"unlock", "--password-fd", "1234567890"}, {texts::kNotANumber, "1234567890"}},
      {{"setup", "--limit", "+3", "--erase-after", "off"}, {texts::kNotANumber, "+3"}},
      {{"setup", "--limit", "", "--erase-after", "off"}, {texts::kNotANumber, ""}},
      {{"setup", "--limit", "3"}, {texts::kMissingErasePeriod}},
      {{"setup", "--erase-after", "off"}, {texts::kMissingLimit}},
      {{"change-password"}, {texts::kMissingLimit}},
      {{"set-erase-period"}, {texts::kMissingPeriod}},
      {{"set-erase-period", "5"}, {texts::kBadPeriod, "5"}},
      {{"set-erase-period", "d"}, {texts::kBadPeriod, "d"}},
      {{"set-erase-period", "5h"}, {texts::kBadPeriod, "5h"}},
      {{"set-erase-period", "10000d"}, {texts::kBadPeriod, "10000d"}},
      {{"set-erase-period", "-5m"}, {texts::kUnknownOption, "-5m"}},
      {{"set-erase-period", "OFF"}, {texts::kBadPeriod, "OFF"}},
      {{"set-erase-period", "5m", "6m"}, {texts::kExtraArgument, "6m"}},
      {{"status", "now"}, {texts::kExtraArgument, "now"}},
      {{"list", "--drive", "1"}, {texts::kOptionNotForCommand, "--drive"}},
      {{"status", "--ask-password"}, {texts::kOptionNotForCommand, "--ask-password"}},
      {{"unlock", "--ask-password", "--password-fd", "3"}, {texts::kOptionsConflict, "--password-fd"}},
      {{"unlock", "--tries", "3"}, {texts::kNeedsAskPassword, "--tries"}},
      {{"unlock", "--timeout", "3"}, {texts::kNeedsAskPassword, "--timeout"}},
      {{"unlock", "--ask-password", "--tries", "x"}, {texts::kNotANumber, "x"}},
      {{"status", "--drive", "one"}, {texts::kNotANumber, "one"}},
      {{"--drive", "1", "status", "--drive", "1"}, {texts::kRepeatedOption, "--drive"}},
      {{"watch", "--drive", "1"}, {texts::kOptionNotForCommand, "--drive"}},
      {{"status", "--interval", "1"}, {texts::kOptionNotForCommand, "--interval"}},
      {{"watch", "--interval", "0.099"}, {texts::kBadInterval, "0.099"}},
      {{"watch", "--interval", "3600.001"}, {texts::kBadInterval, "3600.001"}},
      {{"watch", "--interval", "0"}, {texts::kBadInterval, "0"}},
      {{"watch", "--interval", "1."}, {texts::kBadInterval, "1."}},
      {{"watch", "--interval", ".5"}, {texts::kBadInterval, ".5"}},
      {{"watch", "--interval", "0.0001"}, {texts::kBadInterval, "0.0001"}},
      {{"watch", "--interval", "1e3"}, {texts::kBadInterval, "1e3"}},
      {{"watch", "--interval", "1", "--interval", "2"}, {texts::kRepeatedOption, "--interval"}},
      // The first fault is the one named.
      {{"frob", "--frob"}, {texts::kUnknownCommand, "frob"}},
  };
  for (const Refused& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_FALSE(parsed) << ::testing::PrintToString(c.args);
    const UsageError& error = parsed.Error();
    // Compares characters, as AsWritten gives a C string; EXPECT_EQ would compare the pointers.
    EXPECT_STREQ(error.text.AsWritten(), c.error.text.AsWritten()) << ::testing::PrintToString(c.args);
    EXPECT_EQ(error.argument, c.error.argument) << ::testing::PrintToString(c.args);
  }
}

// Checks a lead time as parsed, in seconds, and once more after writing it back. Without --before
// the request leaves the field empty, and a default LeadTime supplies three days.
TEST(RemindCommandLine, BeforeInDaysHoursOrMinutes) {
  constexpr uint32_t kDay = 86400;
  constexpr uint32_t kHour = 3600;
  struct Case {
    std::vector<std::string> args;
    std::optional<LeadTime> before;
    uint32_t seconds;
  };
  // The unit typed is kept, so 12h can be written back as 12h and becomes 43200 only in Seconds().
  // The largest, 9999 days, is 863913600 seconds and fits 32 bits.
  const std::vector<Case> cases{
      {{"remind"}, std::nullopt, 3 * kDay},
      {{"remind", "--before", "2d"}, LeadTime{LeadUnit::kDays, 2}, 2 * kDay},
      {{"remind", "--before=12h"}, LeadTime{LeadUnit::kHours, 12}, 12 * kHour},
      {{"--before", "90m", "remind"}, LeadTime{LeadUnit::kMinutes, 90}, 90 * 60},
      {{"remind", "--before", "9999d"}, LeadTime{LeadUnit::kDays, 9999}, 9999 * kDay},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(parsed) << c.args.back();
    const Request& request = *parsed;
    EXPECT_EQ(request.command, Command::kRemind);
    EXPECT_EQ(request.before, c.before);
    // value_or turns the empty field of the first case into the default lead time, so one line
    // checks given and default values alike.
    EXPECT_EQ(request.before.value_or(LeadTime{}).Seconds(), c.seconds);
    // Written back, it reads the same.
    std::vector<std::string> again = ToCommandLine(request);
    const auto reread = Parse(again);
    ASSERT_TRUE(reread);
    EXPECT_EQ(*reread, request);
  }
}

// Zero is refused by the parser here, unlike a period of 0m, which parses and is left for the
// command to refuse. Seconds are not a unit, days end at 9999, and -1h right after --before is
// read as its value, so the value is blamed and not an unknown option.
TEST(RemindCommandLine, RefusesWhatIsNoLeadTime) {
  struct Case {
    std::vector<std::string> args;
    UsageError error;
  };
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
    const auto parsed = Parse(c.args);
    ASSERT_FALSE(parsed) << c.args.back();
    // Compares the error as a whole, text and argument together.
    EXPECT_EQ(parsed.Error(), c.error) << c.args.back();
  }
}

}  // namespace
}  // namespace cli
