// The command line of Settings and Auth: what each form asks for, and what
// the program writes and how it ends before any window.
#include "drive_ui/rules/program_command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace drive_ui {
namespace {

// One command line with its expected result; whether `expected` holds a request or an error
// decides which checks run.
struct ParseCase {
  std::vector<std::string_view> args;
  orsel::Result<ProgramRequest, ProgramUsageError> expected;
};

// Takes the source text itself, so the table does not depend on the language in use.
ProgramUsageError Error(orsel::SourceText text, std::string argument) {
  return ProgramUsageError{text, std::move(argument)};
}

// The rows pin both sides of the number's limit: 999999999 is accepted and 1000000000 refused.
// Leading zeros are allowed (`007` gives 7), while a sign, a trailing letter and an empty value
// are not.
TEST(ProgramCommandLineTest, EachFormParsesToItsRequestOrError) {
  const ParseCase cases[] = {
      {{}, ProgramRequest{}},
      {{"--drive", "1"}, ProgramRequest{.drive = 1}},
      {{"--drive=0"}, ProgramRequest{.drive = 0}},
      {{"--drive", "999999999"}, ProgramRequest{.drive = 999999999}},
      {{"--drive", "007"}, ProgramRequest{.drive = 7}},
      {{"--help"}, ProgramRequest{.help = true}},
      {{"-h"}, ProgramRequest{.help = true}},
      {{"--version"}, ProgramRequest{.version = true}},
      // --help wins over every mistake, --version over all but --help.
      {{"--bogus", "--help"}, ProgramRequest{.help = true}},
      {{"--version", "--help"}, ProgramRequest{.help = true}},
      {{"--drive", "x", "--version"}, ProgramRequest{.version = true}},
      {{"--drive"}, Error("オプションの値がありません", "--drive")},
      {{"--drive", "-1"}, Error("数値ではありません", "-1")},
      {{"--drive="}, Error("数値ではありません", "")},
      {{"--drive", "1x"}, Error("数値ではありません", "1x")},
      {{"--drive", "+1"}, Error("数値ではありません", "+1")},
      {{"--drive", "1000000000"}, Error("数値ではありません", "1000000000")},
      {{"--drive", "1", "--drive", "1"}, Error("オプションが重複しています", "--drive")},
      {{"--drive=1", "--drive", "2"}, Error("オプションが重複しています", "--drive")},
      {{"--drivex=1"}, Error("不明なオプションです", "--drivex=1")},
      {{"--bogus"}, Error("不明なオプションです", "--bogus")},
      {{"-d", "1"}, Error("不明なオプションです", "-d")},
      {{"1"}, Error("余分な引数です", "1")},
      {{"--drive", "1", "extra"}, Error("余分な引数です", "extra")},
      {{"-"}, Error("余分な引数です", "-")},
  };
  for (const ParseCase& c : cases) {
    std::string line;
    // Brackets keep the argument boundaries visible in a failure: `--drive 1` as two arguments
    // prints as `[--drive][1]`.
    for (std::string_view arg : c.args) line += "[" + std::string(arg) + "]";
    SCOPED_TRACE(line);
    const auto parsed = ParseProgramCommandLine(c.args);
    if (!c.expected) {
      // Has to stop the test on failure, because the next lines read the error of a result that
      // would hold none.
      ASSERT_FALSE(parsed);
      // Compares characters, since the two literals come from different source files and their
      // pointers may differ.
      EXPECT_STREQ(parsed.Error().text.AsWritten(), c.expected.Error().text.AsWritten());
      EXPECT_EQ(parsed.Error().argument, c.expected.Error().argument);
    } else {
      ASSERT_TRUE(parsed) << parsed.Error().text.AsWritten();
      EXPECT_EQ(*parsed, *c.expected);
    }
  }
}

// An `exitStatus` of none means that the dialog opens; `drive` is compared in that case alone.
struct StartCase {
  Program program;
  std::vector<std::string_view> args;
  std::optional<int> exitStatus;
  std::string out;  // a prefix of what is written on stdout
  // Compared in full, unlike `out`.
  std::string err;
  std::optional<uint32_t> drive;
};

// Covers both endings and starts through StartProgram, which returns its texts instead of writing
// them, so no stream has to be captured.
TEST(ProgramCommandLineTest, HelpVersionAndMistakesEndBeforeAnyWindow) {
  const std::string version = ORSEL_VERSION;
  const StartCase cases[] = {
      {Program::kSettings, {}, std::nullopt, "", "", std::nullopt},
      {Program::kAuth, {"--drive", "1"}, std::nullopt, "", "", 1},
      {Program::kSettings, {"--version"}, 0, "Settings " + version + "\n", "", std::nullopt},
      {Program::kAuth, {"--version"}, 0, "Auth " + version + "\n", "", std::nullopt},
      {Program::kSettings, {"--help"}, 0, "使い方: Settings [--drive N]\n", "", std::nullopt},
      {Program::kAuth, {"--drive", "1", "--help"}, 0, "使い方: Auth [--drive N]\n", "", std::nullopt},
      {Program::kSettings,
       {"--bogus"},
       2,
       "",
       "Settings: 不明なオプションです: --bogus\nSettings: 詳しくは Settings --help を参照して下さい。\n",
       std::nullopt},
      {Program::kAuth,
       {"--drive"},
       2,
       "",
       "Auth: オプションの値がありません: --drive\nAuth: 詳しくは Auth --help を参照して下さい。\n",
       std::nullopt},
  };
  for (const StartCase& c : cases) {
    // Names the first argument only, and checks for an empty list before indexing it.
    SCOPED_TRACE(std::string(ProgramName(c.program)) + " " + (c.args.empty() ? "" : std::string(c.args[0])));
    const ProgramStart start = StartProgram(c.program, c.args);
    if (start) {
      EXPECT_FALSE(c.exitStatus.has_value());
      EXPECT_EQ(start->drive, c.drive);
      // Checks the table rather than the program: output listed in a row whose dialog opens would
      // otherwise be ignored.
      EXPECT_EQ("", c.out + c.err) << "a dialog that opens writes nothing first";
      continue;
    }
    const ProgramEnding& ending = start.Error();
    // An expected status of none equals no number, so an ending where a dialog was expected fails
    // here.
    EXPECT_EQ(static_cast<int>(ending.status), c.exitStatus);
    // The help rows give only the first line, so the real output is cut to that length. For
    // `--help` of Settings that is the usage line.
    EXPECT_EQ(ending.out.substr(0, c.out.size()), c.out);
    // An empty prefix matches every output, so this line is what catches text on stdout in the
    // rows for mistakes.
    EXPECT_EQ(ending.out.empty(), c.out.empty());
    EXPECT_EQ(ending.err, c.err);
  }
}

// Looks for the 4 together with its meaning, so a stray digit elsewhere in the help cannot satisfy
// it. The next test ties the same number to kNoSuchDrive; the two must change together.
TEST(ProgramCommandLineTest, HelpNamesTheOptionAndTheExitStatuses) {
  for (Program program : {Program::kSettings, Program::kAuth}) {
    const std::string help = StartProgram(program, std::vector<std::string_view>{"--help"}).Error().out;
    EXPECT_NE(help.find("--drive N"), std::string::npos);
    EXPECT_NE(help.find("orsel list"), std::string::npos);
    EXPECT_NE(help.find("--version"), std::string::npos);
    EXPECT_NE(help.find("4 番号 N のドライブがありません"), std::string::npos);
  }
}

// Compares plain numbers and not enumerators, because the number is what the help text states. The
// other outcomes listed, failures such as kNoHandle included, give 0.
TEST(ProgramCommandLineTest, OnlyAMissingChosenDriveEndsWithItsOwnStatus) {
  EXPECT_EQ(static_cast<int>(ExitStatusOf(orsel::DiscoveryOutcome::kNoSuchDrive)), 4);
  for (orsel::DiscoveryOutcome outcome :
       {orsel::DiscoveryOutcome::kFound, orsel::DiscoveryOutcome::kNoDrive,
        orsel::DiscoveryOutcome::kMoreThanOneDrive, orsel::DiscoveryOutcome::kNoHandle,
        orsel::DiscoveryOutcome::kStatusReadFailed}) {
    EXPECT_EQ(static_cast<int>(ExitStatusOf(outcome)), 0) << static_cast<int>(outcome);
  }
}

}  // namespace
}  // namespace drive_ui
