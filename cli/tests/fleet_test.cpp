// orsel metrics and orsel check: their command line, the exposition text,
// the check's verdict for each kind of drive, and what they ask of the
// scripted library.
#include "cli/fleet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/fleet_report.h"
#include "cli/testing/request_command_line.h"
#include "cli/texts.h"
#include "device/area_table.h"
#include "orselctrl/testing/fake_orselctrl.h"

namespace cli {
namespace {

using orsel::fake::Op;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Bridges the braced string lists of the test tables to ParseCommandLine, which takes string
// views. The views point into args and hold no characters of their own, so args has to stay alive
// and unchanged while the parser runs.
orsel::Result<Request, UsageError> Parse(const std::vector<std::string>& args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  return ParseCommandLine(views);
}

// Each row makes a round trip: the words are parsed and compared with the request, then
// ToCommandLine writes the request out and the result is parsed again. The written words
// themselves are not compared, so the writer may spell -w as --warning as long as the line still
// means the same request.
TEST(FleetCommandLine, ReadsTheNewCommandsAndTheirOptionsAndWritesThemBack) {
  const Threshold twelveDays{ThresholdUnit::kDays, 12};
  // Zero with a unit is a threshold in its own right, and differs from one that was not given.
  const Threshold noMinutes{ThresholdUnit::kMinutes, 0};
  // The limit rows are 9999 days in other units: 9999 * 86400 = 863913600 seconds, 9999 * 1440 =
  // 14398560 minutes and 9999 * 24 = 239976 hours. Percentages go up to 99. The row with
  // --output=a=b.prom pins that only the first equals sign separates the option from its value.
  const std::vector<std::pair<std::vector<std::string>, Request>> cases{
      {{"metrics"}, {.command = Command::kMetrics}},
      {{"metrics", "--output", "/var/lib/x/orsel.prom"},
       {.command = Command::kMetrics, .output = "/var/lib/x/orsel.prom"}},
      {{"--output=a=b.prom", "metrics"}, {.command = Command::kMetrics, .output = "a=b.prom"}},
      {{"check"}, {.command = Command::kCheck}},
      {{"check", "--warning", "12d", "--critical=0m"},
       {.command = Command::kCheck, .warning = twelveDays, .critical = noMinutes}},
      {{"--drive", "3", "check", "--critical", "12d"},
       {.command = Command::kCheck, .drive = 3, .critical = twelveDays}},
      // The plugins' short forms, with the value apart or joined as getopt takes it.
      {{"check", "-w", "3d", "-c12h", "-t", "20"},
       {.command = Command::kCheck,
        .timeoutSeconds = 20,
        .warning = Threshold{ThresholdUnit::kDays, 3},
        .critical = Threshold{ThresholdUnit::kHours, 12}}},
      {{"check", "--warning=50%", "--critical", "0%", "--timeout=0"},
       {.command = Command::kCheck,
        .timeoutSeconds = 0,
        .warning = Threshold{ThresholdUnit::kPercent, 50},
        .critical = Threshold{ThresholdUnit::kPercent, 0}}},
      // The longest erase period, in each unit.
      {{"check", "-w", "863913600s", "-c", "14398560m"},
       {.command = Command::kCheck,
        .warning = Threshold{ThresholdUnit::kSeconds, 863913600},
        .critical = Threshold{ThresholdUnit::kMinutes, 14398560}}},
      {{"check", "-w", "239976h", "-c", "99%"},
       {.command = Command::kCheck,
        .warning = Threshold{ThresholdUnit::kHours, 239976},
        .critical = Threshold{ThresholdUnit::kPercent, 99}}},
  };
  for (const auto& [args, request] : cases) {
    const auto parsed = Parse(args);
    // The label is the second word, or the first when there is only one, since 1 % 1 is 0. The
    // assertion has to stop the test here because the next line dereferences the result.
    ASSERT_TRUE(parsed) << args[1 % args.size()];
    EXPECT_EQ(*parsed, request) << args[1 % args.size()];
    const std::vector<std::string> again = ToCommandLine(*parsed);
    EXPECT_EQ(*Parse(again), request) << args[1 % args.size()];
  }
}

// Both halves of the error are pinned: the message and the text it quotes. A bad value is quoted
// as typed. An option that is unknown, repeated or without its value is quoted in the form typed,
// so -w stays -w, while one that does not belong to the command is given its long name: metrics -t
// 5 reports --timeout.
TEST(FleetCommandLine, RefusesThresholdsAndOptionsOutOfPlace) {
  // The limits are tried one step past what the parser accepts: 10000 days, 863913601 seconds,
  // 239977 hours and 100%. 4294967295s is the largest 32-bit number, so it fits the type and has
  // to be refused by the limit rather than by overflow. A bare number without a unit is refused
  // too.
  const std::vector<std::pair<std::vector<std::string>, UsageError>> cases{
      {{"check", "--warning", "off"}, {texts::kBadThreshold, "off"}},
      {{"check", "--critical", "12"}, {texts::kBadThreshold, "12"}},
      {{"check", "--critical", "1w"}, {texts::kBadThreshold, "1w"}},
      {{"check", "--warning", "10000d"}, {texts::kBadThreshold, "10000d"}},
      {{"check", "--warning", "863913601s"}, {texts::kBadThreshold, "863913601s"}},
      {{"check", "--warning", "4294967295s"}, {texts::kBadThreshold, "4294967295s"}},
      {{"check", "-c", "239977h"}, {texts::kBadThreshold, "239977h"}},
      {{"check", "--warning", "100%"}, {texts::kBadThreshold, "100%"}},
      {{"check", "--warning", "-1d"}, {texts::kBadThreshold, "-1d"}},
      {{"check", "-w", "%"}, {texts::kBadThreshold, "%"}},
      {{"check", "-w"}, {texts::kMissingValue, "-w"}},
      {{"check", "-t", "1s"}, {texts::kNotANumber, "1s"}},
      {{"check", "--warning", "1d", "-w", "2d"}, {texts::kRepeatedOption, "-w"}},
      {{"check", "-x"}, {texts::kUnknownOption, "-x"}},
      {{"check", "--output", "x"}, {texts::kOptionNotForCommand, "--output"}},
      {{"metrics", "--drive", "0"}, {texts::kOptionNotForCommand, "--drive"}},
      {{"metrics", "--critical", "1d"}, {texts::kOptionNotForCommand, "--critical"}},
      {{"metrics", "-t", "5"}, {texts::kOptionNotForCommand, "--timeout"}},
      {{"metrics", "--output="}, {texts::kMissingValue, "--output"}},
      {{"metrics", "--output", "a", "--output", "b"}, {texts::kRepeatedOption, "--output"}},
      {{"status", "--warning", "1d"}, {texts::kOptionNotForCommand, "--warning"}},
      // unlock's --timeout stays the asking's.
      {{"unlock", "--timeout", "5"}, {texts::kNeedsAskPassword, "--timeout"}},
  };
  for (const auto& [args, error] : cases) {
    const auto parsed = Parse(args);
    ASSERT_FALSE(parsed) << args.back();
    EXPECT_EQ(parsed.Error(), error) << args.back();
  }
}

// CommandNamed has to find the command in a line the parser rejects, whether the bad word stands
// before or after it. That matters for check, whose usage errors go out in its own output form. A
// line without a command gives kNone.
TEST(FleetCommandLine, NamesTheCommandOfALineThatDoesNotParse) {
  const std::vector<std::pair<std::vector<std::string>, Command>> cases{
      {{"--bogus", "check"}, Command::kCheck},
      {{"check", "--warning", "x"}, Command::kCheck},
      {{"--drive", "x", "status"}, Command::kStatus},
      {{"--bogus"}, Command::kNone},
  };
  for (const auto& [args, command] : cases) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    EXPECT_EQ(CommandNamed(views), command) << args[0];
  }
}

// Builds a drive that was read successfully, with no areas set; a test that needs a layout fills
// in areas afterwards. The low bits of lockByte are the lock state and 0x40 is the level 2 flag,
// so 0x43 is state 3 with the flag. A period of 0 means erasure is off, and elapsed may exceed the
// period.
FleetDrive Drive(uint32_t index, uint8_t lockByte, uint32_t period, uint32_t elapsed = 0,
                 uint8_t timeFlags = 0) {
  FleetDrive drive{.index = index, .readable = true};
  drive.status.SetLockByte(lockByte);
  drive.time.SetErasePeriodSeconds(period);
  drive.time.SetElapsedSeconds(elapsed);
  drive.time.SetTimeFlags(timeFlags);
  return drive;
}

// Leaves readable and the status fields at their defaults, so only the index and the reason carry
// meaning. The default reason, kNoHandle, is one the check reports as UNKNOWN; a damaged area
// table is judged differently, see Damaged.
FleetDrive Unreadable(uint32_t index, ReadFailure failure = ReadFailure::kNoHandle) {
  return FleetDrive{.index = index, .failure = failure};
}

// A table of `total` sectors holding the areas of `sectors` (kUnallocated
// for one without), normal first, then protected.
orsel::AreaTable Areas(uint64_t total, std::vector<uint64_t> sectors) {
  orsel::AreaTable table;
  table.SetTotalSectors(total);
  // The entry count and the data length both come from the same vector, so the two header fields
  // agree with the entries written below.
  table.SetEntryCount(static_cast<uint8_t>(sectors.size()));
  table.SetDataLength(static_cast<uint16_t>(10 + sectors.size() * orsel::AreaEntry::kSize));
  uint64_t start = 0;
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    orsel::AreaEntry entry;
    entry.SetAreaType(i == 0 ? orsel::AreaEntry::kNormalArea : orsel::AreaEntry::kProtectedArea);
    entry.SetStartLba(start);
    entry.SetSectorCount(sectors[i]);
    table.SetEntry(i, entry);
    // Areas lie back to back, so each start is the sum of the sizes before it: two areas of
    // 1048576 sectors start at 0 and 1048576. kUnallocated is a marker and not a size, and adding
    // it would push every later start to a meaningless sector.
    if (sectors[i] != orsel::AreaEntry::kUnallocated) start += sectors[i];
  }
  return table;
}

// The exposition as a scraper reads it: samples by series, and which
// families have HELP and TYPE lines, with their grouping checked.
struct Exposition {
  // The key is the whole series with its labels, and the value stays text, so a comparison also
  // catches a change of number format such as 1 becoming 1.0.
  std::map<std::string, std::string> samples;  // series -> value
  std::set<std::string> helped;
  std::set<std::string> typed;
};

// Walks the text once, line by line, and checks the rules that depend on order as it goes, because
// the maps it returns no longer hold the order. Its expectations are non-fatal, so a malformed
// text still yields an Exposition for the caller to compare.
Exposition Read(const std::string& text) {
  Exposition read;
  std::istringstream lines(text);
  std::string line;
  std::string current;
  std::set<std::string> finished;
  while (std::getline(lines, line)) {
    std::string family;
    if (line.starts_with("# HELP ") || line.starts_with("# TYPE ")) {
      // Both prefixes are seven characters long, so the family name runs from position 7 to the
      // next space: "# TYPE orsel_drives gauge" gives orsel_drives.
      family = line.substr(7, line.find(' ', 7) - 7);
      (line[2] == 'H' ? read.helped : read.typed).insert(family);
      // Position 2 is the H of HELP or the T of TYPE. The whole TYPE line is compared, so trailing
      // text or another metric type fails.
      if (line[2] == 'T') {
        EXPECT_EQ(line, "# TYPE " + family + " gauge");
      }
    } else {
      // The value follows the last space, not the first, because a quoted label value may itself
      // contain spaces.
      const std::size_t space = line.rfind(' ');
      read.samples[line.substr(0, space)] = line.substr(space + 1);
      // The family ends at the brace of the labels, or at the space before the value when the
      // series has none, as in "orsel_drives 6".
      family = line.substr(0, line.find_first_of("{ "));
      EXPECT_TRUE(read.helped.contains(family) && read.typed.contains(family))
          << "before its HELP/TYPE: " << line;
    }
    // A family counts as finished once a line of another one appears. Meeting it again means its
    // lines are not in one group, which the exposition format does not allow. HELP and TYPE lines
    // take part too, so they must sit directly with their samples.
    if (family != current) {
      EXPECT_FALSE(finished.contains(family)) << "family split: " << family;
      finished.insert(current);
      current = family;
    }
  }
  return read;
}

// A fixed clock, so the deadline series can be compared exactly. FleetConsole::Now returns the
// same number.
constexpr std::time_t kNow = 1797408000;

// With no drives the count is the one sample left, yet the set of families stays the same, so a
// scraper sees the same metadata whether or not a drive is attached.
TEST(FleetMetrics, EveryFamilyHasHelpAndTypeEvenWithoutDrives) {
  const Exposition read = Read(MetricsText(0, {}, kNow));
  EXPECT_EQ(read.samples, (std::map<std::string, std::string>{{"orsel_drives", "0"}}));
  const std::set<std::string> families{"orsel_drives",
                                       "orsel_drive_readable",
                                       "orsel_drive_info",
                                       "orsel_drive_lock_state",
                                       "orsel_drive_state",
                                       "orsel_drive_key_present",
                                       "orsel_drive_lost",
                                       "orsel_drive_level2_password_set",
                                       "orsel_drive_erase_period_seconds",
                                       "orsel_drive_erase_remaining_seconds",
                                       "orsel_drive_erase_deadline_timestamp_seconds"};
  EXPECT_EQ(read.helped, families);
  EXPECT_EQ(read.typed, families);
}

TEST(FleetMetrics, EachDriveHasItsSeriesAndAnUnreadableOneOnlyReadable) {
  // The rows differ in what they leave out. Drive 2 cannot be read and gets a single series with
  // its reason. Drive 1 has its period at 0, so it has no countdown. Drives 3 and 4 are both lost,
  // and drive 4 would have 600 - 10 = 590 seconds left if the key still existed.
  std::vector<FleetDrive> drives{
      Drive(0, 0x43, 2592000, 100),  // locked, level 2 flag, period on
      Drive(1, 0x00, 0),             // new: no key, erasure off
      Unreadable(2, ReadFailure::kAreaTableDamaged),
      Drive(3, 0x05, 60, 120, orsel::TimeStatus::kExpiredBit),  // erased
      Drive(4, 0x05, 600, 10),                                  // lost to wrong passwords, period on
  };
  // Tables count in sectors and the labels in bytes, at 512 bytes a sector: 2097152 sectors are
  // 1073741824 bytes, and each half of 1048576 sectors is 536870912 bytes. The odd sizes of drive
  // 4 check the same product: 0x7e sectors are 64512 bytes and 0x10 are 8192.
  drives[0].areas = Areas(2097152, {1048576, 1048576});
  drives[1].areas = Areas(4096, {orsel::AreaEntry::kUnallocated});
  drives[3].areas = Areas(4096, {4096, orsel::AreaEntry::kUnallocated});
  drives[4].areas = Areas(2048, {0x7e, 0x10});
  // The count passed is 6 although the vector holds five drives, which shows that orsel_drives
  // reports the count it is given and not the size of the vector.
  const Exposition read = Read(MetricsText(6, drives, kNow));
  // The map is compared whole, so a surplus series fails just as an absent one does. For drive 0
  // the countdown is 2592000 - 100 = 2591900 seconds, and the deadline is that many seconds after
  // kNow.
  std::map<std::string, std::string> expected{
      {"orsel_drives", "6"},
      {"orsel_drive_readable{drive=\"0\"}", "1"},
      {"orsel_drive_readable{drive=\"1\"}", "1"},
      {"orsel_drive_readable{drive=\"2\",reason=\"area_table_damaged\"}", "0"},
      {"orsel_drive_readable{drive=\"3\"}", "1"},
      {"orsel_drive_readable{drive=\"4\"}", "1"},
      {"orsel_drive_info{drive=\"0\",capacity_bytes=\"1073741824\",layout=\"normal:536870912,protected:"
       "536870912\"}",
       "1"},
      {"orsel_drive_info{drive=\"1\",capacity_bytes=\"2097152\",layout=\"unallocated\"}", "1"},
      {"orsel_drive_info{drive=\"3\",capacity_bytes=\"2097152\",layout=\"normal:2097152,protected:"
       "unallocated\"}",
       "1"},
      {"orsel_drive_info{drive=\"4\",capacity_bytes=\"1048576\",layout=\"normal:64512,protected:8192\"}",
       "1"},
      {"orsel_drive_lock_state{drive=\"0\"}", "3"},
      {"orsel_drive_lock_state{drive=\"1\"}", "0"},
      {"orsel_drive_lock_state{drive=\"3\"}", "5"},
      {"orsel_drive_lock_state{drive=\"4\"}", "5"},
      {"orsel_drive_key_present{drive=\"0\"}", "1"},
      {"orsel_drive_key_present{drive=\"1\"}", "0"},
      {"orsel_drive_key_present{drive=\"3\"}", "0"},
      {"orsel_drive_key_present{drive=\"4\"}", "0"},
      {"orsel_drive_lost{drive=\"0\"}", "0"},
      {"orsel_drive_lost{drive=\"1\"}", "0"},
      {"orsel_drive_lost{drive=\"3\"}", "1"},
      {"orsel_drive_lost{drive=\"4\"}", "1"},
      {"orsel_drive_level2_password_set{drive=\"0\"}", "1"},
      {"orsel_drive_level2_password_set{drive=\"1\"}", "0"},
      {"orsel_drive_level2_password_set{drive=\"3\"}", "0"},
      {"orsel_drive_level2_password_set{drive=\"4\"}", "0"},
      {"orsel_drive_erase_period_seconds{drive=\"0\"}", "2592000"},
      {"orsel_drive_erase_period_seconds{drive=\"1\"}", "0"},
      {"orsel_drive_erase_period_seconds{drive=\"3\"}", "60"},
      {"orsel_drive_erase_period_seconds{drive=\"4\"}", "600"},
      // The drive's own seconds, not rounded, and the moment they run out;
      // neither while erasure is off or once the key is lost.
      {"orsel_drive_erase_remaining_seconds{drive=\"0\"}", "2591900"},
      {"orsel_drive_erase_deadline_timestamp_seconds{drive=\"0\"}", std::to_string(kNow + 2591900)},
  };
  // One state set per readable drive: its state 1, every other 0.
  const std::map<uint32_t, std::string> states{{0, "locked"}, {1, "open"}, {3, "lost"}, {4, "lost"}};
  // Four readable drives with six state names each make 24 series. Drive 2 is not in the table
  // because an unreadable drive has no state to show, not even "unknown".
  for (const auto& [drive, state] : states) {
    for (const char* name : {"open", "level2-locked", "locked", "unlocked", "lost", "unknown"}) {
      expected["orsel_drive_state{drive=\"" + std::to_string(drive) + "\",state=\"" + name + "\"}"] =
          state == name ? "1" : "0";
    }
  }
  EXPECT_EQ(read.samples, expected);
}

// Tries all eight values of the low three bits. 0x00 and 0x01 share "open", and the values without
// a name of their own, 0x06 and 0x07, fall to "unknown" rather than leaving the set without a 1.
TEST(FleetMetrics, TheStateSetHasEachLockStateInOnePlace) {
  const std::vector<std::pair<uint8_t, std::string>> cases{
      {0x00, "open"},     {0x01, "open"}, {0x02, "level2-locked"}, {0x03, "locked"},
      {0x04, "unlocked"}, {0x05, "lost"}, {0x06, "unknown"},       {0x07, "unknown"},
  };
  for (const auto& [lockByte, state] : cases) {
    const Exposition read = Read(MetricsText(1, {Drive(0, lockByte, 0)}, kNow));
    std::set<std::string> set;
    for (const auto& [series, value] : read.samples) {
      // Collecting every series whose value is 1 catches both ways a state set can go wrong: no
      // state set at all, and two set at once.
      if (series.starts_with("orsel_drive_state{") && value == "1") set.insert(series);
    }
    // The cast makes a failure print the number; a uint8_t would be streamed as a character.
    EXPECT_EQ(set, std::set<std::string>{"orsel_drive_state{drive=\"0\",state=\"" + state + "\"}"})
        << int{lockByte};
  }
}

TEST(FleetMetrics, EveryReadFailureHasItsOwnWordAsALabel) {
  std::set<std::string> words;
  for (ReadFailure failure : {ReadFailure::kNoHandle, ReadFailure::kStatusRead, ReadFailure::kAreaRead,
                              ReadFailure::kAreaTableDamaged, ReadFailure::kTimeRead}) {
    const std::string word = ReadFailureName(failure);
    // insert reports false in second when the word is already there, so two failures sharing a
    // word fail here. Scrapers would otherwise be unable to tell them apart.
    EXPECT_TRUE(words.insert(word).second) << word;
    // With lower-case letters and underscores alone, the word needs no escaping when it is put
    // into a label.
    EXPECT_EQ(word.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string::npos) << word;
  }
}

TEST(FleetMetrics, LabelValuesAreEscapedAsTheFormatSays) {
  // Backslash, double quote and newline are the characters that change; the raw strings on the
  // right show the two characters each becomes. The mixed case is there for the order of work: if
  // quotes were escaped before backslashes in separate passes, the backslash added for the quote
  // would be doubled.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"12", "12"},        {R"(a"b)", R"(a\"b)"},   {R"(a\b)", R"(a\\b)"},
      {"a\nb", R"(a\nb)"}, {"\\\n\"", R"(\\\n\")"}, {"", ""},
  };
  for (const auto& [value, escaped] : cases) EXPECT_EQ(EscapeLabelValue(value), escaped) << value;
}

struct VerdictCase {
  const char* what;
  FleetDrive drive;
  CheckStatus status;
  std::string reason;
  // Empty means there is no countdown at all, which is different from a countdown that stands at 0
  // seconds.
  std::optional<uint32_t> remaining;
};

// Kept apart from Unreadable because the check treats it differently: a damaged area table is
// CRITICAL, whereas a drive that gave no handle is UNKNOWN.
FleetDrive Damaged(uint32_t index) {
  return FleetDrive{.index = index, .failure = ReadFailure::kAreaTableDamaged};
}

// Less time left than a threshold alarms, as the plugins' range "N:" reads it.
TEST(FleetCheck, EachDriveIsJudgedByItsStateAndTimeLeft) {
  const DriveThresholds thresholds{.warningSeconds = 7 * 86400, .criticalSeconds = 86400};
  const uint32_t period = 30 * 86400;
  // Time left is the period minus the elapsed time, and the comparison is strict: 604800 seconds
  // is still OK and 604799 is WARNING, 86400 is WARNING and 86399 is CRITICAL. State comes before
  // time: the drive without a key has 60 - 59 = 1 second left and is still OK, and the expired
  // flag makes a drive lost even though its lock byte says unlocked.
  const std::vector<VerdictCase> cases{
      {"plenty left", Drive(0, 0x04, period, 0), CheckStatus::kOk, "key erased in 30d 0h 0m", period},
      {"at warning", Drive(0, 0x03, period, period - 7 * 86400), CheckStatus::kOk, "key erased in 7d 0h 0m",
       7 * 86400},
      {"just under warning", Drive(0, 0x03, 7 * 86400 - 1, 0), CheckStatus::kWarning,
       "key erased in 6d 23h 59m", 7 * 86400 - 1},
      {"at critical", Drive(0, 0x03, 86400, 0), CheckStatus::kWarning, "key erased in 1d 0h 0m", 86400},
      {"just under critical", Drive(0, 0x03, 86399, 0), CheckStatus::kCritical, "key erased in 23h 59m",
       86399},
      {"minutes left", Drive(0, 0x02, 3600, 3000), CheckStatus::kCritical, "key erased in 10m", 600},
      // A lost key has nothing left to count down.
      {"lost", Drive(0, 0x05, period, 10), CheckStatus::kCritical, "key lost", std::nullopt},
      {"lost, erasure off", Drive(0, 0x05, 0), CheckStatus::kCritical, "key lost", std::nullopt},
      {"expired", Drive(0, 0x04, 60, 61, orsel::TimeStatus::kExpiredBit), CheckStatus::kCritical, "key lost",
       std::nullopt},
      {"erasure off", Drive(0, 0x04, 0), CheckStatus::kOk, "erasure off", std::nullopt},
      {"erasure off, locked", Drive(0, 0x43, 0), CheckStatus::kOk, "erasure off", std::nullopt},
      {"no key", Drive(0, 0x00, 60, 59), CheckStatus::kOk, "no key to erase", std::nullopt},
      {"unreadable", Unreadable(0), CheckStatus::kUnknown, "cannot be read", std::nullopt},
      {"area table damaged", Damaged(0), CheckStatus::kCritical, "area table damaged", std::nullopt},
  };
  for (const VerdictCase& c : cases) {
    // VerdictOf takes plain seconds. Defaults and percentages have to be resolved for the drive's
    // period beforehand, which is the work of ThresholdsFor.
    const DriveVerdict verdict = VerdictOf(c.drive, thresholds);
    EXPECT_EQ(verdict.status, c.status) << c.what;
    EXPECT_EQ(verdict.reason, c.reason) << c.what;
    EXPECT_EQ(verdict.remainingSeconds, c.remaining) << c.what;
  }
}

constexpr uint32_t kDay = 86400;

// An absolute threshold, in seconds of time left, the same for each drive whatever its period.
TimeLeftThreshold After(uint32_t seconds) {
  return {.amount = seconds};
}

// A relative threshold: a share of the drive's own erase period, which has no length in seconds
// until a period is known.
TimeLeftThreshold Percent(uint32_t percent) {
  return {.amount = percent, .percent = true};
}

TEST(FleetCheck, ThresholdsScaleToEachDrivesPeriod) {
  struct Case {
    const char* what;
    // Warning comes first, then critical. An empty one was not given, and ThresholdsFor fills in a
    // default.
    CheckThresholds given;
    uint32_t period;
    uint32_t warning;
    uint32_t critical;
  };
  // The default rows fit one rule: warning is the smaller of 7 days and half the period, critical
  // the smaller of 1 day and a quarter of it, rounded down. So 8 days gives 4 days and 1 day, 720
  // minutes gives 6 and 3 hours, and 1 second gives 0 and 0. For 99% of 9999 days the product
  // 863913600 * 99 = 85527446400 no longer fits 32 bits, so multiplying before dividing needs a
  // wider type.
  const std::vector<Case> cases{
      {"defaults, 30 days", {}, 30 * kDay, 7 * kDay, kDay},
      {"defaults, 8 days", {}, 8 * kDay, 4 * kDay, kDay},
      {"defaults, 7 days", {}, 7 * kDay, 7 * kDay / 2, kDay},
      {"defaults, 4 days", {}, 4 * kDay, 2 * kDay, kDay},
      {"defaults, 720 minutes", {}, 720 * 60, 6 * 3600, 3 * 3600},
      {"defaults, 1 minute", {}, 60, 30, 15},
      {"defaults, 1 second", {}, 1, 0, 0},
      {"defaults, 9999 days", {}, 9999 * kDay, 7 * kDay, kDay},
      {"given", {After(3 * kDay), After(12 * 3600)}, 30 * kDay, 3 * kDay, 12 * 3600},
      {"equal", {After(kDay), After(kDay)}, 30 * kDay, kDay, kDay},
      {"zero", {After(0), After(0)}, 60, 0, 0},
      {"percent", {Percent(50), Percent(25)}, 720 * 60, 6 * 3600, 3 * 3600},
      {"percent, rounded down", {Percent(99), Percent(1)}, 1000, 990, 10},
      {"percent of the longest period", {Percent(99), Percent(0)}, 9999 * kDay, 855274464, 0},
      {"percent and seconds", {Percent(50), After(kDay)}, 30 * kDay, 15 * kDay, kDay},
      // A default gives way to the threshold given rather than cross it.
      {"warning alone, below the default critical", {After(3600), {}}, 30 * kDay, 3600, 3600},
      {"warning alone", {After(2 * kDay), {}}, 30 * kDay, 2 * kDay, kDay},
      {"critical alone, above the default warning", {{}, After(5 * kDay)}, 7 * kDay, 5 * kDay, 5 * kDay},
      {"critical alone", {{}, After(5 * kDay)}, 30 * kDay, 7 * kDay, 5 * kDay},
  };
  for (const Case& c : cases) {
    const auto resolved = ThresholdsFor(c.given, c.period);
    ASSERT_TRUE(resolved) << c.what << ": " << resolved.Error();
    EXPECT_EQ(resolved->warningSeconds, c.warning) << c.what;
    EXPECT_EQ(resolved->criticalSeconds, c.critical) << c.what;
  }
}

TEST(FleetCheck, ThresholdsThatCannotHoldAreRefused) {
  // A threshold must be strictly below the period, because a drive accessed a moment ago has at
  // most the whole period left and could never be OK otherwise; 12 hours on a 12-hour period is
  // already refused. In the last row 10% of 7 days is 60480 seconds, less than the critical 86400.
  // The message quotes the percentage as given, not the seconds it came to.
  const std::vector<std::tuple<const char*, CheckThresholds, uint32_t, std::string>> cases{
      {"warning at the period",
       {After(12 * 3600), {}},
       12 * 3600,
       "warning 12h 0m is not below the erase period 12h 0m"},
      {"critical above the period",
       {{}, After(3 * kDay)},
       kDay,
       "critical 3d 0h 0m is not below the erase period 1d 0h 0m"},
      {"reversed on this period",
       {Percent(10), After(kDay)},
       7 * kDay,
       "critical 1d 0h 0m is above warning 10% for the erase period 7d 0h 0m"},
  };
  for (const auto& [what, given, period, error] : cases) {
    const auto resolved = ThresholdsFor(given, period);
    ASSERT_FALSE(resolved) << what;
    EXPECT_EQ(resolved.Error(), error) << what;
  }
  // ReversedThresholds judges the pair without a period, so a mistake that is wrong for any drive
  // can be reported before one is looked at.
  EXPECT_EQ(ReversedThresholds({After(kDay), After(7 * kDay)}),
            "critical 7d 0h 0m is above warning 1d 0h 0m");
  EXPECT_EQ(ReversedThresholds({Percent(10), Percent(20)}), "critical 20% is above warning 10%");
  // A percentage and a duration cannot be compared without a period, so this pair passes here and
  // is left to ThresholdsFor. Equal thresholds are not reversed, and neither is a pair with one
  // side not given.
  EXPECT_EQ(ReversedThresholds({Percent(10), After(7 * kDay)}), std::nullopt);
  EXPECT_EQ(ReversedThresholds({After(kDay), After(kDay)}), std::nullopt);
  EXPECT_EQ(ReversedThresholds({{}, After(7 * kDay)}), std::nullopt);
}

// The best state a drive can be in: accessed this very second.
TEST(FleetCheck, ADriveJustAccessedIsOkWhateverItsPeriod) {
  for (const uint32_t period :
       {1u, 60u, 59u * 60, 720u * 60, kDay, 2 * kDay, 7 * kDay, 14 * kDay, 30 * kDay, 9999 * kDay}) {
    // A tenth of the period gone must still be OK, which leaves room between accesses. For 60
    // seconds that is 54 left against a default warning of 30; for a period of 1 second the
    // division gives 0, the same as the first case.
    for (const uint32_t elapsed : {0u, period / 10}) {
      const CheckReport report = CheckOutput({Drive(0, 0x03, period, elapsed)}, {}, std::nullopt);
      EXPECT_EQ(report.status, CheckStatus::kOk) << period << " " << elapsed << ": " << report.text;
    }
  }
}

TEST(FleetCheck, TheOutputNamesTheWorstDriveAndCarriesEveryCountdown) {
  // Warning below 600 seconds and critical below 60. In the performance data they appear as "600:"
  // and "60:", the plugin notation for an alarm below that number, followed by 0 and the erase
  // period as the smallest and largest value.
  const CheckThresholds thresholds{After(600), After(60)};
  struct Case {
    const char* what;
    std::vector<FleetDrive> drives;
    // The drive number asked for, or empty for all drives. It changes the wording when the list is
    // empty: "no drive 4" instead of "no drive attached".
    std::optional<uint32_t> wanted;
    CheckStatus status;
    std::string text;
  };
  // The first line names one drive. CRITICAL and WARNING rank before UNKNOWN, and UNKNOWN before
  // OK. Among equals the least time left wins, and with no countdown on either side the first in
  // the list does, as with the lost drive 1 and the damaged drive 2. The drive count appears from
  // two drives on, and "more not OK" leaves out the drive already named. Drives without a
  // countdown add no performance data, and the bar goes when there is none.
  const std::vector<Case> cases{
      {"none", {}, std::nullopt, CheckStatus::kCritical, "ORSEL CRITICAL - no drive attached\n"},
      {"no drive N", {}, 4, CheckStatus::kCritical, "ORSEL CRITICAL - no drive 4\n"},
      {"one off",
       {Drive(0, 0x04, 0)},
       std::nullopt,
       CheckStatus::kOk,
       "ORSEL OK - drive 0: erasure off\n"
       "drive 0: OK - erasure off\n"},
      {"one drive N",
       {Drive(2, 0x04, 900, 0)},
       2,
       CheckStatus::kOk,
       "ORSEL OK - drive 2: key erased in 15m | 'drive 2 remaining'=900s;600:;60:;0;900\n"
       "drive 2: OK - key erased in 15m\n"},
      {"critical before unknown before ok",
       {Drive(0, 0x04, 900), Unreadable(1), Drive(2, 0x03, 900, 850)},
       std::nullopt,
       CheckStatus::kCritical,
       "ORSEL CRITICAL - drive 2: key erased in 0m (3 drives, 1 more not OK) | "
       "'drive 0 remaining'=900s;600:;60:;0;900 'drive 2 remaining'=50s;600:;60:;0;900\n"
       "drive 0: OK - key erased in 15m\n"
       "drive 1: UNKNOWN - cannot be read\n"
       "drive 2: CRITICAL - key erased in 0m\n"},
      {"warning before unknown",
       {Unreadable(0), Drive(1, 0x03, 900, 400)},
       std::nullopt,
       CheckStatus::kWarning,
       "ORSEL WARNING - drive 1: key erased in 8m (2 drives, 1 more not OK) | "
       "'drive 1 remaining'=500s;600:;60:;0;900\n"
       "drive 0: UNKNOWN - cannot be read\n"
       "drive 1: WARNING - key erased in 8m\n"},
      {"unknown before ok",
       {Drive(0, 0x04, 0), Unreadable(1)},
       std::nullopt,
       CheckStatus::kUnknown,
       "ORSEL UNKNOWN - drive 1: cannot be read (2 drives)\n"
       "drive 0: OK - erasure off\n"
       "drive 1: UNKNOWN - cannot be read\n"},
      {"the least time left among equals",
       {Drive(0, 0x03, 1500, 1000), Drive(1, 0x03, 1500, 1200), Drive(2, 0x03, 1500, 1100)},
       std::nullopt,
       CheckStatus::kWarning,
       "ORSEL WARNING - drive 1: key erased in 5m (3 drives, 2 more not OK) | "
       "'drive 0 remaining'=500s;600:;60:;0;1500 'drive 1 remaining'=300s;600:;60:;0;1500 "
       "'drive 2 remaining'=400s;600:;60:;0;1500\n"
       "drive 0: WARNING - key erased in 8m\n"
       "drive 1: WARNING - key erased in 5m\n"
       "drive 2: WARNING - key erased in 6m\n"},
      {"a lost and a damaged drive among good ones",
       {Drive(0, 0x04, 86400), Drive(1, 0x05, 3600), Damaged(2)},
       std::nullopt,
       CheckStatus::kCritical,
       "ORSEL CRITICAL - drive 1: key lost (3 drives, 1 more not OK) | "
       "'drive 0 remaining'=86400s;600:;60:;0;86400\n"
       "drive 0: OK - key erased in 1d 0h 0m\n"
       "drive 1: CRITICAL - key lost\n"
       "drive 2: CRITICAL - area table damaged\n"},
      {"all well: the nearest erasure",
       {Drive(0, 0x04, 86400), Drive(1, 0x04, 7200)},
       std::nullopt,
       CheckStatus::kOk,
       "ORSEL OK - drive 1: key erased in 2h 0m (2 drives) | 'drive 0 remaining'=86400s;600:;60:;0;86400 "
       "'drive 1 remaining'=7200s;600:;60:;0;7200\n"
       "drive 0: OK - key erased in 1d 0h 0m\n"
       "drive 1: OK - key erased in 2h 0m\n"},
  };
  for (const Case& c : cases) {
    const CheckReport report = CheckOutput(c.drives, thresholds, c.wanted);
    EXPECT_EQ(report.status, c.status) << c.what;
    EXPECT_EQ(report.text, c.text) << c.what;
  }
}

TEST(FleetCheck, EachDriveHasItsOwnThresholdsAndOneThatCannotHoldIsUnknown) {
  // The periods are 30 days, 12 hours and none, so one pair of thresholds can suit the first drive
  // and be impossible for the second.
  const std::vector<FleetDrive> drives{Drive(0, 0x03, 30 * kDay, 0), Drive(1, 0x03, 720 * 60, 0),
                                       Drive(2, 0x04, 0)};
  struct Case {
    const char* what;
    CheckThresholds thresholds;
    CheckStatus status;
    std::string text;
  };
  // By default drive 1 warns at 21600 seconds, half of its 43200, while drive 0 keeps the 7 days.
  // With 10% as critical they get 4320 and 259200. Three days cannot hold on a 12-hour period, so
  // drive 1 turns UNKNOWN and the first line has no performance data. A reversed pair is wrong for
  // every period, so no drive is named.
  const std::vector<Case> cases{
      {"defaults",
       {},
       CheckStatus::kOk,
       "ORSEL OK - drive 1: key erased in 12h 0m (3 drives) | "
       "'drive 0 remaining'=2592000s;604800:;86400:;0;2592000 "
       "'drive 1 remaining'=43200s;21600:;10800:;0;43200\n"},
      {"percent",
       {Percent(50), Percent(10)},
       CheckStatus::kOk,
       "ORSEL OK - drive 1: key erased in 12h 0m (3 drives) | "
       "'drive 0 remaining'=2592000s;1296000:;259200:;0;2592000 "
       "'drive 1 remaining'=43200s;21600:;4320:;0;43200\n"},
      {"not below one drive's period",
       {After(3 * kDay), After(12 * 3600)},
       CheckStatus::kUnknown,
       "ORSEL UNKNOWN - drive 1: warning 3d 0h 0m is not below the erase period 12h 0m\n"},
      {"reversed whatever the drives",
       {After(kDay), After(7 * kDay)},
       CheckStatus::kUnknown,
       "ORSEL UNKNOWN - critical 7d 0h 0m is above warning 1d 0h 0m\n"},
  };
  for (const Case& c : cases) {
    const CheckReport report = CheckOutput(drives, c.thresholds, std::nullopt);
    EXPECT_EQ(report.status, c.status) << c.what;
    // Takes the first line with its newline; the lines per drive that follow are compared in full
    // by the test above.
    EXPECT_EQ(report.text.substr(0, report.text.find('\n') + 1), c.text) << c.what;
  }
  // Reversed thresholds are no less wrong for a machine without its drive.
  EXPECT_EQ(CheckOutput({}, {After(kDay), After(7 * kDay)}, std::nullopt).status, CheckStatus::kUnknown);
  // The erasure-off drive alone asks nothing of the thresholds.
  EXPECT_EQ(CheckOutput({drives[2]}, {After(3 * kDay), {}}, std::nullopt).status, CheckStatus::kOk);
}

TEST(FleetCheck, TheUnknownLineStaysOneLineOfAscii) {
  // A monitor reads the first line as the status, so a newline inside a quoted argument would cut
  // the message short. The newline and the byte outside ASCII each become one question mark.
  EXPECT_EQ(CheckUnknownLine("bad argument: x\ny\x80"), "ORSEL UNKNOWN - bad argument: x?y?\n");
}

TEST(FleetCheck, DurationsAreShortAndDropTheSeconds) {
  // Leading units that are zero are dropped, but once a larger unit is shown the smaller ones
  // stay: 3600 is "1h 0m". Seconds are cut off, not rounded, so 59 is "0m". The largest value is
  // 49710 days with 23295 seconds over, which is 6 hours, 28 minutes and a dropped 15 seconds.
  const std::vector<std::pair<uint32_t, std::string>> cases{{0, "0m"},
                                                            {59, "0m"},
                                                            {60, "1m"},
                                                            {3600, "1h 0m"},
                                                            {86400, "1d 0h 0m"},
                                                            {90061, "1d 1h 1m"},
                                                            {UINT32_MAX, "49710d 6h 28m"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(ShortDuration(seconds), text) << seconds;
}

// A console that records instead of printing. Messages and data are kept apart so a test can tell
// which of the two a command used. Password questions end at once, confirmations get no answer,
// the clock stands still and pauses return immediately, so a command cannot block on it.
class FleetConsole final : public Console {
 public:
  std::vector<std::string> messages;
  // Pieces are joined in the order they arrive, so a test compares the whole output however many
  // calls wrote it. It also means a second run needs a new console.
  std::string data;
  void Message(std::string_view text) override { messages.emplace_back(text); }
  void Data(std::string_view text) override { data += text; }
  bool PasswordsInteractive() const override { return false; }
  SecretLine ReadPassword(const char*, orsel::SecretText&) override { return SecretLine::kEnd; }
  SecretLine AskPassword(const char*, std::optional<uint32_t>, orsel::SecretText&) override {
    return SecretLine::kEnd;
  }
  std::optional<bool> Confirm(std::string_view) override { return std::nullopt; }
  std::time_t Now() const override { return 1797408000; }
  void Pause(std::chrono::milliseconds) override {}
};

orsel::DeviceStatus Status(uint8_t lockByte) {
  orsel::DeviceStatus status;
  status.SetLockByte(lockByte);
  return status;
}

// Sets the period alone; the elapsed time and the flags keep their defaults.
orsel::TimeStatus Period(uint32_t seconds) {
  orsel::TimeStatus time;
  time.SetErasePeriodSeconds(seconds);
  return time;
}

// Each drive is read once, with the three reads the rest of orsel makes of
// it, none of which the drive counts as an access, and nothing else is asked
// of it.
TEST(FleetCommands, EachDriveIsReadOnceAndNeverAccessed) {
  for (Command command : {Command::kMetrics, Command::kCheck}) {
    // Made anew for each command, so the list of calls compared at the end belongs to that command
    // alone.
    orsel::fake::ScopedFake fake;
    orsel::fake::SetDefault(Op::kSearchDevices, orsel::fake::Returns(3));
    orsel::fake::SetDefault(Op::kGetDeviceStatus, orsel::fake::Succeed(Status(0x04)));
    // Thirty days left is well above the default warning of 7 days, so check ends in OK and both
    // commands are expected to exit with 0.
    orsel::fake::SetDefault(Op::kGetTimeStatus, orsel::fake::Succeed(Period(30 * 86400)));
    FleetConsole console;
    const orsel::ExitStatus exit = RunCommand({.command = command}, console);
    EXPECT_EQ(static_cast<int>(exit), 0) << CommandName(command);
    EXPECT_THAT(console.messages, IsEmpty());
    std::vector<std::string> expected{"ORSEL_SearchDevices"};
    for (int drive = 0; drive < 3; ++drive) {
      for (const char* call :
           {"ORSEL_GetDeviceHandle", "ORSEL_GetDeviceStatus", "ORSEL_GetAreaInfos", "ORSEL_GetTimeStatus"})
        expected.emplace_back(call);
    }
    // The list is compared with its order: one search, then handle, status, areas and time for one
    // drive before the next is begun. An added, repeated or reordered library call fails here.
    EXPECT_EQ(orsel::fake::CallNames(), expected) << CommandName(command);
  }
}

TEST(FleetCommands, CheckOfOneDriveReadsThatDriveAlone) {
  orsel::fake::ScopedFake fake;
  orsel::fake::SetDefault(Op::kSearchDevices, orsel::fake::Returns(3));
  orsel::fake::SetDefault(Op::kGetDeviceStatus, orsel::fake::Succeed(Status(0x05)));
  orsel::fake::SetDefault(Op::kGetTimeStatus, orsel::fake::Succeed(Period(0)));
  FleetConsole console;
  // Indexes start at 0, so drive 2 is the last of three. The lost key makes the result critical
  // even though the period is 0.
  EXPECT_EQ(RunCommand({.command = Command::kCheck, .drive = 2}, console), orsel::ExitStatus::kCheckCritical);
  EXPECT_EQ(console.data, "ORSEL CRITICAL - drive 2: key lost\ndrive 2: CRITICAL - key lost\n");
  ASSERT_EQ(orsel::fake::CallsTo(Op::kGetDeviceHandle).size(), 1u);
  EXPECT_EQ(orsel::fake::CallsTo(Op::kGetDeviceHandle)[0].args, std::vector<uint32_t>{2});

  // Starts over with two drives, where index 2 is one past the end. No status or time answers are
  // set because the drive must be refused by the count alone, before a handle is asked for.
  orsel::fake::Reset();
  orsel::fake::SetDefault(Op::kSearchDevices, orsel::fake::Returns(2));
  // Data appends, so without a new console the output of the first run would still be in front.
  console = FleetConsole{};
  EXPECT_EQ(RunCommand({.command = Command::kCheck, .drive = 2}, console), orsel::ExitStatus::kCheckCritical);
  EXPECT_EQ(console.data, "ORSEL CRITICAL - no drive 2\n");
  EXPECT_THAT(orsel::fake::CallsTo(Op::kGetDeviceHandle), IsEmpty());
}

// A failed read at any step, or an area table orsel list calls damaged,
// makes the drive unreadable, and only that one, with the step as reason.
TEST(FleetCommands, AFailedReadMakesThatDriveUnreadable) {
  const orsel::fake::ErrorRecord error = orsel::fake::ErrorRecord::FromCode(21);
  // More megabytes than the library's 32 bits tell: what orsel list refuses.
  orsel::AreaTable damaged;
  // At 2048 sectors to the megabyte, 2^43 sectors are 2^32 megabytes, one more than 32 bits can
  // hold.
  damaged.SetTotalSectors(uint64_t{1} << 43);
  const std::vector<std::pair<Op, ReadFailure>> cases{
      {Op::kGetDeviceHandle, ReadFailure::kNoHandle}, {Op::kGetDeviceStatus, ReadFailure::kStatusRead},
      {Op::kGetAreaInfos, ReadFailure::kAreaRead},    {Op::kSearchDevices, ReadFailure::kAreaTableDamaged},
      {Op::kGetTimeStatus, ReadFailure::kTimeRead},
  };
  for (const auto& [failing, failure] : cases) {
    orsel::fake::ScopedFake fake;
    orsel::fake::SetDefault(Op::kSearchDevices, orsel::fake::Returns(2));
    orsel::fake::SetDefault(Op::kGetDeviceStatus, orsel::fake::Succeed(Status(0x04)));
    orsel::fake::SetDefault(Op::kGetTimeStatus, orsel::fake::Succeed(Period(0)));
    if (failing == Op::kSearchDevices) {
      // A queued answer is used once, ahead of the default. So the first drive read gets the
      // damaged table or the failure, and the second gets the ordinary answers and has to stay
      // readable.
      orsel::fake::Queue(Op::kGetAreaInfos, orsel::fake::Succeed(damaged));
    } else {
      // A handle is refused by returning 0, while the other reads fail with an error record.
      orsel::fake::Queue(
          failing, failing == Op::kGetDeviceHandle ? orsel::fake::Returns(0) : orsel::fake::Fail(error));
    }
    const std::vector<FleetDrive> drives = ReadFleet(2);
    ASSERT_EQ(drives.size(), 2u);
    const std::string what = ReadFailureName(failure);
    EXPECT_FALSE(drives[0].readable) << what;
    EXPECT_EQ(drives[0].failure, failure) << what;
    EXPECT_TRUE(drives[1].readable) << what;
    FleetConsole console;
    EXPECT_EQ(RunCommand({.command = Command::kMetrics}, console), orsel::ExitStatus::kDone);
  }
}

// What orsel list calls damaged is no good drive to the fleet view either.
TEST(FleetCommands, AnAreaTableWhoseSizesDoNotAddUpIsDamaged) {
  orsel::fake::ScopedFake fake;
  orsel::fake::SetDefault(Op::kSearchDevices, orsel::fake::Returns(2));
  orsel::fake::SetDefault(Op::kGetDeviceStatus, orsel::fake::Succeed(Status(0x04)));
  orsel::fake::SetDefault(Op::kGetTimeStatus, orsel::fake::Succeed(Period(0)));
  orsel::AreaTable damaged;
  damaged.SetTotalSectors(1000);
  damaged.SetEntryCount(1);
  damaged.SetDataLength(30);
  orsel::AreaEntry entry;
  // One sector more than the 1000 the table declares, the smallest excess there is.
  entry.SetSectorCount(1001);
  damaged.SetEntry(0, entry);
  orsel::fake::Queue(Op::kGetAreaInfos, orsel::fake::Succeed(damaged));
  const std::vector<FleetDrive> drives = ReadFleet(2);
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_FALSE(drives[0].readable);
  EXPECT_EQ(drives[0].failure, ReadFailure::kAreaTableDamaged);
  EXPECT_TRUE(drives[1].readable);

  // The first answer was used up by ReadFleet, so it is queued again. Only drive 1 is asked for
  // here, which makes its area read the first and gives it the damaged table.
  orsel::fake::Queue(Op::kGetAreaInfos, orsel::fake::Succeed(damaged));
  FleetConsole console;
  EXPECT_EQ(RunCommand({.command = Command::kCheck, .drive = 1}, console), orsel::ExitStatus::kCheckCritical);
  EXPECT_EQ(console.data,
            "ORSEL CRITICAL - drive 1: area table damaged\ndrive 1: CRITICAL - area table damaged\n");
}

// A monitor may merge standard error into the output: the check says
// everything as data, a value out of range too.
TEST(FleetCommands, TheCheckSaysEverythingAsData) {
  orsel::fake::ScopedFake fake;
  // The requests are built directly and do not pass through ParseCommandLine, so it is RunCommand
  // that has to reject them. 86401 is one above the largest timeout it allows. No drive is set up,
  // as both requests are refused for their values alone.
  const std::vector<std::pair<Request, std::string>> cases{
      {{.command = Command::kCheck, .timeoutSeconds = 86401},
       "ORSEL UNKNOWN - bad timeout: 86401s (0 to 86400)\n"},
      {{.command = Command::kCheck,
        .warning = Threshold{ThresholdUnit::kHours, 1},
        .critical = Threshold{ThresholdUnit::kHours, 2}},
       "ORSEL UNKNOWN - critical 2h 0m is above warning 1h 0m\n"},
  };
  for (const auto& [request, text] : cases) {
    FleetConsole console;
    EXPECT_EQ(RunCommand(request, console), orsel::ExitStatus::kCheckUnknown) << text;
    EXPECT_EQ(console.data, text);
    EXPECT_THAT(console.messages, IsEmpty()) << text;
  }
}

}  // namespace
}  // namespace cli
