// orsel-vdrive from the command line, with its effects checked through the
// device-control interface.
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "vdrive_fixture.h"

namespace orsel::vdrive::testing {
namespace {

// What one run of the tool left behind. An exitCode of -1 means the pipe could not be opened or
// the shell did not exit normally, so it never matches an expected 0, 1 or 2.
struct ToolResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class OrselVdriveTest : public VirtualDriveTest {
 public:
  // Runs the tool through the shell, which splits the arguments at spaces, so a test writes them
  // as on a command line. popen carries one stream only: stdout comes through the pipe, stderr by
  // way of a file in the drive folder.
  ToolResult Tool(const std::string& arguments) {
    const auto errFile = dir_ / "stderr.txt";
    const std::string command = std::string(ORSEL_VDRIVE_TOOL) + " " + arguments + " 2>" + errFile.string();
    ToolResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    result.err.assign(std::istreambuf_iterator<char>(err), {});
    std::filesystem::remove(errFile);
    return result;
  }

  // Gives the handle at index 0, which is the wanted drive only while the folder holds a single
  // one. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  ORSEL_HANDLE Open() {
    EXPECT_EQ(ORSEL_SearchDevices(), 1u);
    return ORSEL_GetDeviceHandle(0);
  }
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(OrselVdriveTest, CreateListShowRemove) {
  const auto created = Tool("create d1");
  EXPECT_EQ(created.exitCode, 0) << created.err;
  EXPECT_EQ(created.out, (dir_ / "d1.vdrive").string() + "\n");
  // A taken name is a drive error and exits with 1; exit code 2 is kept for misuse of the command
  // line.
  EXPECT_EQ(Tool("create d1").exitCode, 1);
  EXPECT_EQ(Tool("create d2 --sectors 1000 --clock-valid").exitCode, 0);
  EXPECT_EQ(Tool("list").out, "d1\nd2\n");
  EXPECT_EQ(ORSEL_SearchDevices(), 2u);

  EXPECT_EQ(Tool("remove d1").exitCode, 0);
  EXPECT_EQ(Tool("remove d1").exitCode, 1);
  const auto shown = Tool("show d2");
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_TRUE(Contains(shown.out, "total sectors:     1000\n")) << shown.out;

  const ORSEL_HANDLE h = Open();
  EXPECT_EQ((GetField<4, 8>(AreaTable(h))), 1000u);
  // Bit 0x40 of the first time status byte marks an invalid clock; --clock-valid at creation
  // leaves it clear.
  EXPECT_EQ(TimeStatus(h)[0] & 0x40, 0);
}

TEST_F(OrselVdriveTest, ShowJsonHasEveryField) {
  ASSERT_EQ(Tool("create d").exitCode, 0);
  const auto shown = Tool("show d --json");
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  for (const char* field :
       {"\"lockState\": 0", "\"level2PasswordSet\": false", "\"totalSectors\": 7864320",
        "\"encryption\": false", "\"keyPresent\": false", "\"retryLimit\": 0", "\"failedAttempts\": 0",
        "\"erasePeriodSeconds\": 0", "\"elapsedSeconds\": 0", "\"expired\": false", "\"clockInvalid\": true",
        "\"clock\": null", "\"areas\": [\n    {\"allocated\": false", "\"scriptedFailures\": []"}) {
    EXPECT_TRUE(Contains(shown.out, field)) << field << "\n" << shown.out;
  }

  const ORSEL_HANDLE h = Open();
  // Retry limit 7 and erase period 600 go in through the library and must come out of the tool. An
  // area then has 3932160 sectors, half of the 7864320 the drive was created with.
  ConfigureDrive(h, KeyFor("pw"), 7, 600);
  // The tool is a separate process and must still count the 30 seconds by which the test moves the
  // time.
  AdvanceNow(30);
  const auto configured = Tool("show d --json").out;
  for (const char* field :
       {"\"lockState\": 3", "\"encryption\": true", "\"keyPresent\": true", "\"retryLimit\": 7",
        "\"erasePeriodSeconds\": 600", "\"elapsedSeconds\": 30", "\"sectorCount\": 3932160"}) {
    EXPECT_TRUE(Contains(configured, field)) << field << "\n" << configured;
  }
}

TEST_F(OrselVdriveTest, SetChangesWhatTheLibraryReports) {
  ASSERT_EQ(Tool("create d").exitCode, 0);
  const ORSEL_HANDLE h = Open();
  ConfigureDrive(h, KeyFor("pw"), 3, 3600);

  EXPECT_EQ(Tool("set d --lock-state 2 --level2 on").exitCode, 0);
  // Byte 33 holds the lock state in its low bits and the level-2 flag at 0x40: state 2 with the
  // flag gives 0x42, state 7 without it 0x07.
  EXPECT_EQ(Status(h)[33], 0x42);
  EXPECT_EQ(Tool("set d --lock-state=7 --level2=off").exitCode, 0);
  EXPECT_EQ(Status(h)[33], 0x07);

  EXPECT_EQ(Tool("set d --clock-invalid off").exitCode, 0);
  EXPECT_EQ(TimeStatus(h)[0] & 0x40, 0);
  EXPECT_EQ(Tool("set d --clock-invalid on").exitCode, 0);
  EXPECT_EQ(TimeStatus(h)[0] & 0x40, 0x40);

  // One second short of the erase period of 3600. The next second brings the elapsed time to 3600
  // and the drive reports state 5, so reaching the limit already counts as expired.
  EXPECT_EQ(Tool("set d --elapsed 3599").exitCode, 0);
  EXPECT_EQ((GetField<18, 4>(TimeStatus(h))), 3599u);
  AdvanceNow(1);
  EXPECT_EQ(LockState(h), 5);
  EXPECT_TRUE(Contains(Tool("show d --json").out, "\"expired\": true"));

  EXPECT_EQ(Tool("set d --lock-state 3").exitCode, 0);
  EXPECT_EQ(Tool("set d --lock-state 5").exitCode, 0);
  EXPECT_TRUE(Contains(Tool("show d --json").out, "\"keyPresent\": false"));
}

TEST_F(OrselVdriveTest, OptionsComeBeforeOrAfterTheNamesAndHelpAnywhere) {
  EXPECT_EQ(Tool("create --sectors=2000 --clock-valid x").exitCode, 0);
  const auto shown = Tool("show --json x");
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_TRUE(Contains(shown.out, "\"totalSectors\": 2000")) << shown.out;
  EXPECT_TRUE(Contains(shown.out, "\"clockInvalid\": false")) << shown.out;
  EXPECT_EQ(Tool("fail --times 2 --error 5 x Logout").exitCode, 0);
  EXPECT_TRUE(Contains(Tool("show x").out, "scripted failure:  Logout, 2 more, error 5\n"));

  // Whatever else is wrong, --help answers.
  for (const char* arguments : {"set x --lock-state 9 --help", "--help create ..", "fail --help"}) {
    const auto help = Tool(arguments);
    EXPECT_EQ(help.exitCode, 0) << arguments;
    EXPECT_TRUE(Contains(help.out, "Usage: orsel-vdrive COMMAND")) << arguments << ": " << help.out;
  }
  EXPECT_EQ(Tool("list").out, "x\n");
}

TEST_F(OrselVdriveTest, FailScriptsTheNextCallsOfOneOperation) {
  ASSERT_EQ(Tool("create d").exitCode, 0);
  const ORSEL_HANDLE h = Open();
  const Key key = KeyFor("pw");

  // Two calls fail with the given sense bytes, then the third reaches the drive itself. The drive
  // has no key, so that one is refused too, but with a command sequence error, which tells the two
  // sources apart.
  EXPECT_EQ(Tool("fail d Authenticate --times 2 --sense 02-74-40").exitCode, 0);
  // An operation may be given with its ORSEL_ prefix, and without --times one call fails: the
  // second status call below succeeds.
  EXPECT_EQ(Tool("fail d ORSEL_GetDeviceStatus --error 5").exitCode, 0);
  EXPECT_TRUE(Contains(Tool("show d --json").out, "{\"operation\": \"Authenticate\", \"remaining\": 2"));

  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ORSEL_Authenticate(h, 0, key.data()), 0);
    EXPECT_EQ(LastError(h), (ErrorRecord{0, 0x02, 0x74, 0x40}));
  }
  EXPECT_EQ(ORSEL_Authenticate(h, 0, key.data()), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kCommandSequenceError));

  StatusBytes status{};
  EXPECT_EQ(ORSEL_GetDeviceStatus(h, status.data(), status.size()), 0);
  EXPECT_EQ(LastError(h), ErrnoRecord(5));
  EXPECT_NE(ORSEL_GetDeviceStatus(h, status.data(), status.size()), 0);

  EXPECT_EQ(Tool("fail d GetDeviceHandle --error 19").exitCode, 0);
  EXPECT_EQ(ORSEL_GetDeviceHandle(0), 0u);
  EXPECT_NE(ORSEL_GetDeviceHandle(0), 0u);

  EXPECT_EQ(Tool("fail d Logout --times 3 --error 5").exitCode, 0);
  // A count of 0 withdraws what was scripted for the operation, here three failures, so the logout
  // below goes through at once. The lower-case name is accepted for the same operation.
  EXPECT_EQ(Tool("fail d logout --times 0").exitCode, 0);
  EXPECT_NE(ORSEL_Logout(h), 0);
}

// A failing second read, as after a first one that worked.
TEST_F(OrselVdriveTest, FailAfterLetsCallsThroughFirst) {
  ASSERT_EQ(Tool("create d").exitCode, 0);
  const ORSEL_HANDLE h = Open();
  EXPECT_EQ(Tool("fail d GetTimeStatus --after 2 --times 2 --error 5").exitCode, 0);
  EXPECT_TRUE(
      Contains(Tool("show d").out, "scripted failure:  GetTimeStatus, after 2 calls, 2 more, error 5\n"));
  EXPECT_TRUE(
      Contains(Tool("show d --json").out, "\"errorCode\": 5, \"sense\": \"00-00-00\", \"after\": 2}"));

  TimeStatusBytes time{};
  std::vector<int32_t> results;
  // Calls 1 and 2 pass, 3 and 4 fail, 5 passes. Comparing with 0 turns each return value into 1 or
  // 0, as only success or failure matters here.
  for (int i = 0; i < 5; ++i) results.push_back(ORSEL_GetTimeStatus(h, time.data(), time.size(), 0) != 0);
  EXPECT_EQ(results, (std::vector<int32_t>{1, 1, 0, 0, 1}));
  // The fifth call worked, yet the last error is still that of the fourth: success does not clear
  // the record.
  EXPECT_EQ(LastError(h), ErrnoRecord(5));
  EXPECT_TRUE(StoredState("d").scriptedFailures.empty());
}

TEST_F(OrselVdriveTest, UsageErrorsExitWithTwoAndChangeNothing) {
  ASSERT_EQ(Tool("create d").exitCode, 0);
  // Beside malformed commands these hold values just outside the ranges: 4294967296 is 2^32, one
  // more than 32 bits hold, lock states end at 7, and each part of --sense needs two hexadecimal
  // digits. Drive names may not lead out of the folder or start with a dot.
  const std::vector<std::string> misuses = {
      "",
      "frobnicate",
      "create",
      "create a b",
      "create ../escape",
      "create a/b",
      "create ..",
      "create .hidden",
      "create x --sectors 0",
      "create x --sectors many",
      "create x --bogus",
      "show",
      "show ../d",
      "set d",
      "set d --lock-state 8",
      "set d --level2 yes",
      "set d --elapsed -1",
      "set d --elapsed 4294967296",
      "fail d Authenticate",
      "fail d NoSuchOperation --error 5",
      "fail d Authenticate --error 0",
      "fail d Authenticate --sense 5-74-40",
      "fail d Authenticate --sense 05-74-4G",
      "fail d Authenticate --error 5 --sense 05-74-40",
      "fail d Authenticate --times -1 --error 5",
      "fail d Authenticate --after -1 --error 5",
      "fail d Authenticate --after 4294967296 --error 5",
      "fail d Authenticate --after",
      "remove",
  };
  const auto before = StoredState("d");
  for (const auto& misuse : misuses) {
    const auto result = Tool(misuse);
    EXPECT_EQ(result.exitCode, 2) << misuse;
    EXPECT_TRUE(Contains(result.err, "orsel-vdrive: ")) << misuse;
  }
  EXPECT_EQ(StoredState("d"), before);
  EXPECT_EQ(Tool("list").out, "d\n");
  // A drive made as ../escape would have landed next to the drive folder, where list does not
  // look.
  EXPECT_FALSE(std::filesystem::exists(dir_.parent_path() / "escape.vdrive"));
}

// The first line of stderr names what is wrong, option by option.
TEST_F(OrselVdriveTest, UsageErrorsNameWhatIsWrong) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  // No drive d is created in this test, yet the cases must exit with 2: the command line is
  // checked before a drive is opened, or show and set would fail with 1. Where two values are bad,
  // as in --times x --after y, the first is reported.
  const Case cases[] = {
      {"create x --bogus", "create: unknown option --bogus"},
      {"create x --sectors", "create: option --sectors needs a value"},
      {"create x --clock-valid=yes", "create: option --clock-valid takes no value"},
      {"show d --json --json", "show: option --json given twice"},
      {"create x --sectors 0", "--sectors needs a number of sectors from 1"},
      {"create x --sectors many", "--sectors needs a number of sectors from 1"},
      {"set d", "set needs at least one of --lock-state, --level2, --clock-invalid, --elapsed"},
      {"set d --lock-state 8", "--lock-state needs a number from 0 to 7"},
      {"set d --lock-state 1 --level2 yes", "--level2 needs on or off"},
      {"set d --level2 on --clock-invalid 1", "--clock-invalid needs on or off"},
      {"set d --elapsed 4294967296", "--elapsed needs a number of seconds from 0 to 4294967295"},
      {"fail d NoSuchOperation --error 5", "unknown operation 'NoSuchOperation'"},
      {"fail d Authenticate --times x --after y", "--times needs a number from 0 to 4294967295"},
      {"fail d Authenticate --after -1 --error 5", "--after needs a number from 0 to 4294967295"},
      {"fail d Authenticate --error 5 --sense 05-74-40", "give either --error or --sense, not both"},
      {"fail d Authenticate --error 0", "--error needs a non-zero error number (use --sense for sense data)"},
      {"fail d Authenticate --sense 05-74-4G", "--sense needs KK-AA-QQ in hexadecimal, e.g. 05-74-40"},
      {"fail d Authenticate", "fail needs --error N or --sense KK-AA-QQ"},
  };
  for (const auto& c : cases) {
    const auto result = Tool(c.arguments);
    EXPECT_EQ(result.exitCode, 2) << c.arguments;
    // The first line must match in full, not just contain the message. Without a newline, find
    // gives npos and substr keeps the whole text.
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), std::string("orsel-vdrive: ") + c.message)
        << c.arguments;
  }
}

TEST_F(OrselVdriveTest, HelpAndDriveErrors) {
  const auto help = Tool("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* command : {"create", "list", "show", "set", "fail", "remove", dir_.c_str()}) {
    EXPECT_TRUE(Contains(help.out, command)) << command;
  }
  EXPECT_EQ(Tool("show --help").exitCode, 0);

  const auto missing = Tool("show nothing");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(Contains(missing.err, "No such file or directory")) << missing.err;

  ASSERT_EQ(Tool("create d").exitCode, 0);
  // Overwrites the drive's file with bytes that are no stored drive; the tool must answer with the
  // text of EBADMSG.
  std::ofstream(DrivePath("d"), std::ios::trunc) << "garbage";
  const auto corrupt = Tool("set d --level2 on");
  EXPECT_EQ(corrupt.exitCode, 1);
  EXPECT_TRUE(Contains(corrupt.err, "Bad message")) << corrupt.err;

  // Opening a FIFO to read normally blocks until a writer comes, so show has to refuse it without
  // waiting. list still names it, and the damaged d as well: neither has to be readable to be
  // listed.
  ASSERT_EQ(mkfifo(DrivePath("pipe").c_str(), 0600), 0);
  EXPECT_EQ(Tool("list").out, "d\npipe\n");
  const auto fifo = Tool("show pipe");
  EXPECT_EQ(fifo.exitCode, 1);
  EXPECT_TRUE(Contains(fifo.err, "Illegal seek")) << fifo.err;

  // The tool inherits this environment through popen. A folder that does not exist yet gives an
  // empty list, while a path that is a plain file is an error.
  setenv("ORSEL_VDRIVE_DIR", (dir_ / "not-made-yet").c_str(), 1);
  const auto none = Tool("list");
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.out, "");
  std::ofstream(dir_ / "a-file");
  setenv("ORSEL_VDRIVE_DIR", (dir_ / "a-file").c_str(), 1);
  const auto notAFolder = Tool("list");
  EXPECT_EQ(notAFolder.exitCode, 1);
  EXPECT_TRUE(Contains(notAFolder.err, "Not a directory")) << notAFolder.err;

  // A folder others may write is refused by name, whatever the command.
  setenv("ORSEL_VDRIVE_DIR", dir_.c_str(), 1);
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  for (const char* command : {"list", "create other", "show drive"}) {
    SCOPED_TRACE(command);
    const auto refused = Tool(command);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(
        Contains(refused.err, "the drive folder " + dir_.string() + " is refused: other users may write it"))
        << refused.err;
  }
  EXPECT_FALSE(std::filesystem::exists(DrivePath("other")));
  ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
}

// remove takes whatever entry has the drive's name, and never what a link
// points to.
TEST_F(OrselVdriveTest, RemoveTakesAnyEntryByTheDrivesName) {
  const auto target = dir_ / "target";
  std::ofstream(target) << "kept";
  ASSERT_EQ(mkfifo(DrivePath("pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(target, DrivePath("link"));
  for (const char* name : {"pipe", "link"}) {
    const auto removed = Tool(std::string("remove ") + name);
    EXPECT_EQ(removed.exitCode, 0) << name << ": " << removed.err;
    // symlink_status looks at the entry itself. A plain exists follows links, so a link left
    // behind whose target had been removed would pass for gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(DrivePath(name)))) << name;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(target));
  EXPECT_EQ(Tool("list").out, "");
}

// Root asked to act for an id without an account refuses, and says so: the
// messages name that id, not a folder of root's own.
TEST_F(OrselVdriveTest, IdWithoutAccountIsNamedNotRootsFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "only root acts for another id";
  // Has to stay the same number as the PKEXEC_UID string set below.
  constexpr uid_t kNoAccount = 3'999'999;
  if (getpwuid(kNoAccount) != nullptr) GTEST_SKIP() << "uid " << kNoAccount << " has an account here";
  unsetenv("ORSEL_VDRIVE_DIR");
  setenv("PKEXEC_UID", "3999999", 1);
  const auto list = Tool("list");
  const auto help = Tool("--help");
  // Unset before the checks: the environment belongs to the whole test process and would reach
  // later tests.
  unsetenv("PKEXEC_UID");
  EXPECT_EQ(list.exitCode, 1);
  EXPECT_EQ(list.err,
            "orsel-vdrive: the drive folder of user id 3999999, which has no account: Permission denied\n");
  EXPECT_TRUE(Contains(help.out, "(now: the drive folder of user id 3999999, which has no account)"))
      << help.out;
}

}  // namespace
}  // namespace orsel::vdrive::testing
