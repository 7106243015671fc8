// The library and the tool as they are installed: no test hook is live in
// them (the drive clock cannot be stopped from the environment, scripted
// failures are left alone), and the tool keeps out of core files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "drive_directory.h"
#include "orselctrl.h"
#include "other_user.h"
#include "safe_folder.h"
#include "system_clock.h"
#include "virtual_drive.h"

namespace orsel::vdrive::testing {
namespace {

const std::string kTool = ORSEL_VDRIVE_TOOL;
constexpr int64_t kLongAgo = 1'000'000;  // 1970-01-12

struct ToolRun {
  int exitCode = -1;
  std::string out;
};

ToolRun RunTool(const std::string& arguments) {
  ToolRun run;
  FILE* pipe = popen((kTool + " " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Soft and hard core limits of a process, as /proc shows them.
std::string CoreLimits(const std::filesystem::path& proc) {
  std::ifstream in(proc / "limits");
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("Max core file size")) continue;
    std::istringstream fields(line.substr(std::string_view("Max core file size").size()));
    std::string soft, hard;
    fields >> soft >> hard;
    return soft + " " + hard;
  }
  return "";
}

class InstalledBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orselctrl-installed-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    setenv("ORSEL_VDRIVE_DIR", dir_.c_str(), 1);
    unsetenv("PKEXEC_UID");
    unsetenv("SUDO_UID");
    ASSERT_EQ(Directory().Create("drive", NewDriveState(kDefaultTotalSectors, true, SystemNow())),
              std::nullopt);
  }
  void TearDown() override {
    unsetenv("ORSEL_VDRIVE_NOW");
    std::filesystem::remove_all(dir_);
  }

  DriveDirectory Directory() const { return DriveDirectory(dir_); }

  DriveState Stored() const {
    auto state = Directory().Read("drive");
    EXPECT_EQ(ErrorOf(state), std::nullopt);
    return state ? std::move(*state) : DriveState{};
  }

  std::filesystem::path dir_;
};

TEST_F(InstalledBuildTest, LibraryIgnoresTheFakeClockAndScriptedFailures) {
  ASSERT_EQ(Directory().Update("drive",
                               [](DriveState& state) -> MaybeError {
                                 VirtualDrive drive(state, SystemNow());
                                 drive.ScriptFailure(Operation::kGetDeviceHandle, 1, DriveError::Errno(EIO));
                                 drive.ScriptFailure(Operation::kGetDeviceStatus, 3, DriveError::Errno(EIO));
                                 drive.ScriptFailure(Operation::kGetTimeStatus, 1, DriveError::Errno(EIO), 1);
                                 return std::nullopt;
                               }),
            std::nullopt);
  const auto scripts = Stored().scriptedFailures;
  setenv("ORSEL_VDRIVE_NOW", std::to_string(kLongAgo).c_str(), 1);

  ASSERT_EQ(ORSEL_SearchDevices(), 1u);
  const ORSEL_HANDLE h = ORSEL_GetDeviceHandle(0);
  ASSERT_NE(h, 0u);
  std::array<uint8_t, 36> status{};
  std::array<uint8_t, 28> time{};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(ORSEL_GetDeviceStatus(h, status.data(), status.size()), 0);
    EXPECT_NE(ORSEL_GetTimeStatus(h, time.data(), time.size(), 0), 0);
  }
  // The drive clock runs with the system clock, not with the variable.
  const int year = time[2] << 8 | time[3];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  EXPECT_GE(year, utc.tm_year + 1900 - 1);
  EXPECT_EQ(Stored().scriptedFailures, scripts) << "the installed library consumed a scripted failure";
  // The installed tool shows them as what they are here: inert.
  const auto shown = RunTool("show drive");
  EXPECT_NE(
      shown.out.find("scripted failure:  GetDeviceStatus, 3 more, error 5 (acted on by test builds only)\n"),
      std::string::npos)
      << shown.out;
}

TEST_F(InstalledBuildTest, ToolOffersNoScriptedFailuresAndNoFakeClock) {
  const auto before = Stored();
  const auto fail = RunTool("fail drive Logout --error 5");
  EXPECT_EQ(fail.exitCode, 2);
  EXPECT_NE(fail.out.find("test build"), std::string::npos) << fail.out;
  EXPECT_EQ(Stored(), before);

  const auto help = RunTool("--help");
  EXPECT_EQ(help.out.find("fail NAME"), std::string::npos) << help.out;

  const auto shown = RunTool("show drive --json");
  setenv("ORSEL_VDRIVE_NOW", std::to_string(kLongAgo).c_str(), 1);
  const auto shownWithVariable = RunTool("show drive --json");
  EXPECT_EQ(shown.exitCode, 0);
  // A fake clock in 1970 would show no clock of this century.
  EXPECT_NE(shownWithVariable.out.find("\"clock\": \"2"), std::string::npos) << shownWithVariable.out;
  EXPECT_EQ(shownWithVariable.out.find("\"clock\": \"1970"), std::string::npos) << shownWithVariable.out;
}

// Held up at the folder's lock, the tool shows how it runs: with no core
// limit left and not dumpable (its /proc files then belong to root).
TEST_F(InstalledBuildTest, ToolKeepsOutOfCoreFiles) {
  const auto user = UnprivilegedUser();
  if (user) {
    ASSERT_EQ(chown(dir_.c_str(), user->uid, user->gid), 0);
  }
  auto folder = OpenFolder(dir_, false, geteuid());
  ASSERT_EQ(ErrorOf(folder), std::nullopt);
  // The lock file the user's own calls would make: the folder owner's.
  if (user) {
    const UniqueFd made(
        openat(folder->Get(), kOperationLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    ASSERT_TRUE(made.IsOpen());
    ASSERT_EQ(fchown(made.Get(), user->uid, user->gid), 0);
  }
  auto held = LockFolder(folder->Get(), user ? user->uid : geteuid());
  ASSERT_EQ(ErrorOf(held), std::nullopt);
  ASSERT_TRUE(held->Held());

  const std::string tool = user ? ReachableCopy(kTool).string() : kTool;
  const pid_t pid = fork();
  if (pid == 0) {
    if (user &&
        (setresgid(user->gid, user->gid, user->gid) != 0 || setresuid(user->uid, user->uid, user->uid) != 0))
      _exit(100);
    execl(tool.c_str(), tool.c_str(), "show", "drive", static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto proc = std::filesystem::path("/proc") / std::to_string(pid);
  std::string limits;
  // A minute at most: done as soon as the limit shows, however slow the start.
  for (int i = 0; i < 1200 && limits != "0 0"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    limits = CoreLimits(proc);
  }
  struct stat status {};
  const bool statusRead = stat((proc / "status").c_str(), &status) == 0;
  *held = OperationLock{};
  int exitStatus = 0;
  waitpid(pid, &exitStatus, 0);

  EXPECT_EQ(limits, "0 0");
  ASSERT_TRUE(statusRead);
  if (user || geteuid() != 0) {
    EXPECT_EQ(status.st_uid, 0u) << "the tool stayed dumpable";
  } else {
    std::cout << "[ SKIPPED  ] dumpable flag: needs an unprivileged account to tell it\n";
  }
}

}  // namespace
}  // namespace orsel::vdrive::testing
