// orselctrl-conformance against our library, which must pass, and against
// forwarding libraries that each break one promise, which must fail at the
// test point of that promise. The TAP is read with TAP::Parser, the parser
// of prove, through conformance/tap_summary.pl.
#include <sys/wait.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "vdrive_fixture.h"

namespace orsel::vdrive::testing {
namespace {

// Runs the conformance tool as a separate process and judges its exit status, its TAP report and
// its messages. Prepare makes a drive in a chosen state; Run starts the tool through the shell,
// lets prove and a Perl script read the saved report, and sorts the result into a TapRun that the
// tests query. The fixture's folder holds the report files, which the next Run overwrites. Tests
// that prepare drives inside a loop remove them at the end of each pass, so that the next pass
// starts with new ones.
struct Point {
  std::string kind;  // ok, not_ok, skip
  int number = 0;
  std::string description;
};

// One run of the tool, as read back from its report. The -1 values mean not known: the command did
// not exit normally, or the report held no plan.
struct TapRun {
  int exitCode = -1;
  std::string out, err;
  std::string version;
  int plan = -1;
  std::vector<Point> points;
  // Keys and values from the whole report in one list, in report order and not tied to a point; a
  // key can occur more than once.
  std::vector<std::pair<std::string, std::string>> yaml;
  std::vector<std::string> bailouts, parseErrors;
  // prove's own verdict on the report: its exit status and what it printed.
  int proveStatus = -1;
  std::string proveOutput;

  std::vector<std::string> Of(const std::string& kind) const {
    std::vector<std::string> found;
    for (const Point& point : points) {
      if (point.kind == kind) found.push_back(point.description);
    }
    return found;
  }
  // Matches any part of the description, so a test can name a point by a few words such as "999
  // minutes".
  bool Has(const std::string& kind, const std::string& part) const {
    for (const Point& point : points) {
      if (point.kind == kind && point.description.find(part) != std::string::npos) return true;
    }
    return false;
  }
  // The first entry with this key wins. A missing key and an empty value both give an empty
  // string, so a test for a non-empty answer covers both.
  std::string Yaml(const std::string& key) const {
    for (const auto& [k, v] : yaml) {
      if (k == key) return v;
    }
    return {};
  }
};

// What `command` prints on standard output, and its exit status.
std::string Capture(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  // Read up to the end before pclose, so the command is not cut off by a closed pipe while it
  // still writes. If popen failed, status keeps the value the caller gave it.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int ended = pclose(pipe);
  status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
  return out;
}

// A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fault is part of the file name, so each name used in a test needs a forwarding library built
// under that name.
std::string Forwarder(const std::string& fault) {
  return std::string(ORSEL_FORWARDERS_DIR) + "/liborselctrl-" + fault + ".so";
}

class ConformanceTest : public VirtualDriveTest {
 public:
  void SetUp() override {
    VirtualDriveTest::SetUp();
    // Our installed library reads the real clock: drives made here must not
    // look years old to it.
    SetNow(std::time(nullptr));
  }

  // Runs the tool with `arguments`, standard input from `input` (a file
  // path), and reads its TAP with TAP::Parser.
  TapRun Run(const std::string& arguments, const std::string& input = "/dev/null") {
    // Kept in files because three readers need the report: the test itself, prove and the Perl
    // script.
    const auto outFile = dir_ / "tap.out", errFile = dir_ / "tap.err";
    // The shell splits the arguments, which lets one string carry several. Nothing is quoted, so
    // paths must hold no spaces or shell characters.
    const std::string command = std::string(ORSEL_CONFORMANCE_TOOL) + " " + arguments + " <" + input + " >" +
                                outFile.string() + " 2>" + errFile.string();
    TapRun run;
    const int status = std::system(command.c_str());
    // The status from std::system is a wait status, not the exit code. Real codes run from 0 to
    // 255, so -1 cannot be mistaken for one.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(outFile);
    run.err = Slurp(errFile);
    // With cat as the interpreter, prove takes the saved report as the output of a test program,
    // so it judges the same run without starting the tool again.
    run.proveOutput = Capture("prove --exec cat " + outFile.string() + " 2>&1", run.proveStatus);
    FILE* pipe = popen(("perl " ORSEL_TAP_SUMMARY " " + outFile.string()).c_str(), "r");
    // The plan stays -1 and the points stay empty here, so ExpectAllPassed fails for such a run.
    if (pipe == nullptr) return run;
    std::string summary;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) summary.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << "tap_summary.pl failed";
    std::istringstream lines(summary);
    // Each line is one record with tabs between its fields, the kind first: "ok", "3" and "a bad
    // handle fails" become point 3 of kind ok. Kinds not named below are passed over.
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::istringstream split(line);
      for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
      if (fields.empty()) continue;
      const std::string& kind = fields[0];
      if (kind == "version" && fields.size() > 1) run.version = fields[1];
      if (kind == "plan" && fields.size() > 1) run.plan = std::stoi(fields[1]);
      if ((kind == "ok" || kind == "not_ok" || kind == "skip") && fields.size() > 2) {
        run.points.push_back(Point{kind, std::stoi(fields[1]), fields[2]});
      }
      if (kind == "yaml" && fields.size() > 2) run.yaml.emplace_back(fields[1], fields[2]);
      // getline yields no field after a trailing tab, so a bail-out without a reason arrives as
      // one field. It is still recorded, with an empty text, because the tests count the
      // bail-outs.
      if (kind == "bailout") run.bailouts.push_back(fields.size() > 1 ? fields[1] : "");
      if (kind == "parse_error") run.parseErrors.push_back(fields.size() > 1 ? fields[1] : "");
    }
    return run;
  }

  // A drive in one of the states a library meets: as made, configured and
  // locked, unlocked, lost after too many wrong keys.
  void Prepare(const std::string& name, const std::string& state) {
    CreateDrive(name, kDefaultTotalSectors, true);
    if (state == "factory") return;
    // The search has to follow CreateDrive for the new drive to be listed. A failed ASSERT leaves
    // only Prepare; the calling test goes on.
    ASSERT_GE(ORSEL_SearchDevices(), 1u);
    ORSEL_HANDLE h = 0;
    // Takes the handle whose next index gives none, that is the last one listed. With "a" and "b"
    // present, index 0 is passed over and index 1 taken. Drives must therefore be prepared in the
    // order of their names, and the loop reaches eight at most.
    for (uint32_t i = 0; i < 8 && h == 0; ++i) {
      // The listing is sorted by name; the drive asked for is the newest.
      const ORSEL_HANDLE candidate = ORSEL_GetDeviceHandle(i);
      if (candidate != 0 && ORSEL_GetDeviceHandle(i + 1) == 0) h = candidate;
    }
    ASSERT_NE(h, 0u);
    const Key key = KeyFor("conformance");
    // This alone leaves the drive locked, so the state "locked" needs no branch of its own below.
    ConfigureDrive(h, key, 1, 86400);
    if (state == "unlocked") {
      ASSERT_NE(ORSEL_Authenticate(h, 0, key.data()), 0);
    }
    // The drive was configured with a limit of 1, so the second wrong key brings it to lock state
    // 5. The answers of the two calls are not checked; the lock state is.
    if (state == "lost") {
      const Key wrong = KeyFor("not it");
      ORSEL_Authenticate(h, 0, wrong.data());
      ORSEL_Authenticate(h, 0, wrong.data());
      ASSERT_EQ(LockState(h), 5);
    }
  }
};

// Skipped points count towards the plan and are accepted; a test that cares about a skip checks
// for it itself. A report that breaks off early shows up as fewer points than planned.
void ExpectAllPassed(const TapRun& run, int plan) {
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.version, "13");
  EXPECT_EQ(run.proveStatus, 0) << run.proveOutput;
  EXPECT_EQ(run.plan, plan);
  EXPECT_EQ(run.points.size(), static_cast<std::size_t>(plan)) << run.out;
  EXPECT_TRUE(run.Of("not_ok").empty()) << run.out;
  // The message is built only when the check fails, so front() is not reached on an empty list.
  EXPECT_TRUE(run.parseErrors.empty()) << run.parseErrors.front();
  EXPECT_TRUE(run.bailouts.empty());
}

const std::string kInstalled = ORSEL_INSTALLED_LIBRARY;
const std::string kTestBuild = ORSEL_TEST_BUILD_LIBRARY;

TEST_F(ConformanceTest, OurLibraryPassesTheReadOnlyChecksOnDrivesInEveryState) {
  for (const std::string& library : {kInstalled, kTestBuild}) {
    for (const std::string state : {"factory", "locked", "unlocked", "lost"}) {
      SCOPED_TRACE(library + ", drive " + state);
      Prepare("drive", state);
      // Taken after Prepare, whose configuring and wrong keys change the drive themselves. The
      // whole file is compared, so even a counter stepped by a read would show.
      const auto before = Slurp(DrivePath("drive"));
      const TapRun run = Run("--library " + library);
      ExpectAllPassed(run, 25);
      EXPECT_TRUE(run.Has("skip", "distinct drives get distinct handles"))
          << "one drive: nothing to tell apart";
      EXPECT_EQ(Slurp(DrivePath("drive")), before) << "a read-only run changed the drive";
      std::filesystem::remove(DrivePath("drive"));
    }
  }
}

TEST_F(ConformanceTest, ReadOnlyRunOnEachOfTwoDrivesTellsTheirHandlesApart) {
  Prepare("a", "factory");
  Prepare("b", "locked");
  // Both indexes are tried, so the run has to pass on the factory drive "a" as well as on the
  // locked drive "b".
  for (const std::string drive : {"0", "1"}) {
    const TapRun run = Run("--library " + kInstalled + " --drive " + drive);
    ExpectAllPassed(run, 25);
    EXPECT_TRUE(run.Has("ok", "distinct drives get distinct handles"));
  }
}

TEST_F(ConformanceTest, OurLibraryPassesTheWholeLifeAndOnlyTheNamedDriveIsTouched) {
  for (const std::string& library : {kInstalled, kTestBuild}) {
    SCOPED_TRACE(library);
    Prepare("a", "locked");
    Prepare("b", "locked");
    // The listing is sorted by name, so "a" is drive 0 and the run on drive 1 must leave its file
    // as it is. Both drives start locked, which means the write run has to cope with a key it does
    // not know.
    const auto other = Slurp(DrivePath("a"));
    const TapRun run = Run("--library " + library + " --drive 1 --write --yes");
    ExpectAllPassed(run, 42);
    EXPECT_EQ(Slurp(DrivePath("a")), other) << "drive 0 changed by a run on drive 1";
    // The run ends with the drive reset, its test key gone with the layout.
    const DriveState written = StoredState("b");
    EXPECT_EQ(written.lockState, vdrive::LockState::kUnsecured);
    EXPECT_FALSE(written.HasKey());
    std::filesystem::remove(DrivePath("a"));
    std::filesystem::remove(DrivePath("b"));
  }
}

// Each forwarding library breaks one promise: the tool fails with the test
// points of that promise (others may follow from it), and skips what needs them.
struct BrokenPromise {
  // Picks the library file through Forwarder and must be a name that the forwarding library
  // compares its kFault with; an unknown name would break nothing.
  const char* fault;
  const char* mode;  // "" read-only, "--write --yes"
  // Parts of point descriptions that must be reported as failed. Further failures are allowed and
  // not listed.
  std::vector<std::string> failed;
  // Points that cannot be judged once the promise is broken. They must appear as skipped and not
  // as failed.
  std::vector<std::string> skipped;
};

// A rounded period shows at 1 minute, which becomes 0, and at 999 minutes, where 59940 s become
// 57600; one day is a whole number of hours and survives. With lock-ignored the drive stays open
// after the set-up, so the points that start from a locked drive are skipped.
const BrokenPromise kBrokenPromises[] = {
    {"unstable-search", "", {"the search is stable when nothing changes"}, {}},
    {"one-handle", "", {"distinct drives get distinct handles"}, {}},
    {"handle-past-end", "", {"one past the end gives none"}, {}},
    {"bad-handle-accepted", "", {"a bad handle fails"}, {}},
    {"empty-error-record", "", {"after a bad handle the error record describes the failure"}, {}},
    {"status-past-end", "", {"GetDeviceStatus: DeviceStatus, never written outside the length given"}, {}},
    {"time-half-filled",
     "",
     {"TimeStatus, answers with its documented size, every field the programs read filled"},
     {}},
    {"short-area-length-accepted", "", {"AreaTable, a length too short is refused"}, {}},
    {"overlapping-areas", "", {"AreaTable, decodes into values the programs accept"}, {}},
    {"error-record-forgotten",
     "",
     {"ErrorInfo describes the last failure, read twice and after a successful read"},
     {}},
    {"changing-status", "", {"DeviceStatus, a repeated read gives the same answer"}, {}},
    {"any-key-accepted", "--write --yes", {"a wrong key is refused"}, {"wrong keys count against the limit"}},
    {"rounded-period", "--write --yes", {"1 minute reads back as 60 s", "999 minutes"}, {}},
    {"clock-not-kept", "--write --yes", {"a ClockRecord far from now reads back in TimeStatus"}, {}},
    {"lock-ignored",
     "--write --yes",
     {"after the set-up the drive locks"},
     {"a wrong key is refused", "the right key unlocks", "1 day", "the new key replaces the old one"}},
    {"wrong-sense",
     "--write --yes",
     {"a wrong key is refused with sense"},
     {"wrong keys count against the limit"}},
    {"password-not-changed",
     "--write --yes",
     {"the new key replaces the old one"},
     {"wrong keys count against"}},
    {"failures-not-counted", "--write --yes", {"wrong keys count against the limit"}, {}},
    {"reset-ignored", "--write --yes", {"the layout resets as Settings resets it"}, {}},
};

TEST_F(ConformanceTest, EachBrokenPromiseFailsItsTestPoint) {
  for (const BrokenPromise& broken : kBrokenPromises) {
    SCOPED_TRACE(broken.fault);
    // Two drives are needed for every row: with one, the point about distinct handles is skipped
    // and one-handle would go unnoticed.
    Prepare("a", "factory");
    Prepare("b", "factory");
    const TapRun run = Run("--library " + Forwarder(broken.fault) + " --drive 1 " + broken.mode);
    // 1 stands for a run that went through and found failures; a run that could not go on ends
    // with 2, as the tests below show.
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_TRUE(run.parseErrors.empty());
    EXPECT_NE(run.proveStatus, 0) << "prove passed a broken library:\n" << run.proveOutput;
    for (const std::string& part : broken.failed)
      EXPECT_TRUE(run.Has("not_ok", part)) << part << "\n" << run.out;
    for (const std::string& part : broken.skipped)
      EXPECT_TRUE(run.Has("skip", part)) << part << "\n" << run.out;
    // What a skip needs was reported once, as a failure, never again.
    for (const std::string& part : broken.skipped) EXPECT_FALSE(run.Has("not_ok", part)) << part;
    EXPECT_FALSE(run.Yaml("expected").empty()) << "a failure says what was expected";
    EXPECT_FALSE(run.Yaml("got").empty()) << "and what came back";
    EXPECT_FALSE(run.Yaml("operation").empty());
    std::filesystem::remove(DrivePath("a"));
    std::filesystem::remove(DrivePath("b"));
  }
}

// The counterpart of the test above: forwarding alone must fail nothing, so the failures there
// come from the faults. The read-only run goes first, because the write run ends with the drive
// reset and no longer unlocked.
TEST_F(ConformanceTest, AFaithfulForwarderPassesBothModes) {
  Prepare("a", "factory");
  Prepare("b", "unlocked");
  ExpectAllPassed(Run("--library " + Forwarder("faithful") + " --drive 1"), 25);
  ExpectAllPassed(Run("--library " + Forwarder("faithful") + " --drive 1 --write --yes"), 42);
}

TEST_F(ConformanceTest, AMissingSymbolIsNamedAndTheRunCannotGoOn) {
  Prepare("drive", "factory");
  const TapRun run = Run("--library " + Forwarder("leaves-out-logout"));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.Has("not_ok", "the library defines the 18 operations"));
  EXPECT_EQ(run.Yaml("got"), "missing: ORSEL_Logout");
  ASSERT_EQ(run.bailouts.size(), 1u);
  EXPECT_NE(run.bailouts[0].find("ORSEL_Logout"), std::string::npos);
  EXPECT_NE(run.err.find("no symbol ORSEL_Logout"), std::string::npos) << run.err;
}

TEST_F(ConformanceTest, WhatStopsARunBeforeItStartsExitsTwo) {
  Prepare("drive", "locked");
  const auto before = Slurp(DrivePath("drive"));
  struct Case {
    std::string arguments, stderrPart;
    // Whether the run got as far as its report. Wrong arguments are told on standard error alone
    // and leave standard output empty; a library or drive that cannot be used also ends the report
    // with a bail-out.
    bool bailsOut;
  };
  const Case cases[] = {
      {"--library " + (dir_ / "no-such.so").string(), "cannot load", true},
      {"--library " + kInstalled + " --drive 1", "no drive 1: the search found 1", true},
      {"--drive", "--drive needs a value", false},
      {"--drive x", "--drive takes a drive number", false},
      {"--drive -1", "--drive takes a drive number", false},
      {"--library=", "--library needs a path", false},
      {"--yes", "--yes goes with --write", false},
      {"--write=1", "--write takes no value", false},
      {"--bogus", "unknown argument '--bogus'", false},
      // No terminal to ask on and no --yes: nothing is written.
      {"--library " + kInstalled + " --write", "give --yes", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Standard input is /dev/null by default, so the case with --write and no --yes has no
    // terminal to ask on.
    const TapRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.stderrPart), std::string::npos) << run.err;
    EXPECT_EQ(run.bailouts.size(), c.bailsOut ? 1u : 0u) << run.out;
    if (!c.bailsOut) {
      EXPECT_EQ(run.out, "");
    }
  }
  // Compared once after all the cases, so a write by any of them would show.
  EXPECT_EQ(Slurp(DrivePath("drive")), before);
}

TEST_F(ConformanceTest, TheWriteRunAsksOnATerminalAndGoesOnOnlyForYes) {
  Prepare("drive", "locked");
  const auto before = Slurp(DrivePath("drive"));
  const std::string tool = std::string(ORSEL_CONFORMANCE_TOOL) + " --library " + kInstalled + " --write";
  // The order matters: both replies meet the same drive, and "yes" rewrites it, so the comparison
  // with the earlier bytes works only while "no" comes first.
  for (const auto& [reply, wanted] : {std::pair<std::string, int>{"no", 2}, {"yes", 0}}) {
    SCOPED_TRACE(reply);
    const auto out = dir_ / "script.out";
    // script gives the tool a pseudo-terminal, types the reply into it and, through -e, passes on
    // the tool's exit status. The report is redirected inside the quoted command, so the
    // "terminal" file holds only what the tool showed on the terminal, which must include the
    // question.
    const std::string command = "printf '" + reply + "\\n' | script -qec '" + tool + " >" + out.string() +
                                "' /dev/null >" + (dir_ / "terminal").string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), wanted) << Slurp(dir_ / "terminal");
    EXPECT_NE(Slurp(dir_ / "terminal").find("ERASES drive 0"), std::string::npos);
    if (wanted == 2) {
      EXPECT_EQ(Slurp(DrivePath("drive")), before) << "changed without a yes";
    } else {
      // The plan line of the full write run: 42 points, against 25 for a read-only one.
      EXPECT_NE(Slurp(out).find("1..42"), std::string::npos) << Slurp(out);
    }
  }
}

}  // namespace
}  // namespace orsel::vdrive::testing
