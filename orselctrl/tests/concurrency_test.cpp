// Two processes working on one drive at once lose no update.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "vdrive_fixture.h"

namespace orsel::vdrive::testing {
namespace {

using ConcurrencyTest = VirtualDriveTest;

// Runs `work` in `count` child processes at once; answers the sum of their exit codes.
int RunInChildren(int count, const std::function<int()>& work) {
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid == 0) _exit(work());
    children.push_back(pid);
  }
  int total = 0;
  for (const pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    total += WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
  }
  return total;
}

TEST_F(ConcurrencyTest, EveryCounterStepOfBothProcessesIsKept) {
  constexpr int kCallsPerChild = 100;
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  // Each call consumes one scripted failure: a read-modify-write of the file.
  ChangeDrive([](VirtualDrive& drive) {
    drive.ScriptFailure(Operation::kGetDeviceStatus, 2 * kCallsPerChild, DriveError::Errno(EIO));
  });

  const int failures = RunInChildren(2, [h] {
    int failed = 0;
    StatusBytes status{};
    for (int i = 0; i < kCallsPerChild; ++i)
      failed += ORSEL_GetDeviceStatus(h, status.data(), status.size()) == 0;
    return failed;
  });

  EXPECT_EQ(failures, 2 * kCallsPerChild);
  EXPECT_TRUE(StoredState().scriptedFailures.empty());
}

TEST_F(ConcurrencyTest, WrongPasswordsFromTwoWindowsAllCount) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, KeyFor("secret"), 99, 0);

  const int refused = RunInChildren(2, [h] {
    int wrong = 0;
    for (int i = 0; i < 3; ++i) {
      wrong += ORSEL_Authenticate(h, 0, KeyFor("guess").data()) == 0 &&
               VirtualDriveTest::LastError(h) == SenseRecord(sense::kAuthenticationFailed);
    }
    return wrong;
  });

  EXPECT_EQ(refused, 6);
  EXPECT_EQ(StoredState().failedAttempts, 6u);
  EXPECT_EQ(LockState(h), 3);
}

// What is locked is the folder itself: a lock file deleted and made anew
// meanwhile (as older versions used) lets no two updates overlap.
TEST_F(ConcurrencyTest, NoWrongPasswordIsLostWhileALockFileIsSwapped) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, KeyFor("secret"), 99, 0);
  const std::string lockFile = (dir_ / ".lock").string();
  const pid_t swapper = fork();
  if (swapper == 0) {
    for (;;) {
      unlink(lockFile.c_str());
      close(open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    }
  }

  const int refused = RunInChildren(3, [h] {
    int wrong = 0;
    for (int i = 0; i < 5; ++i) wrong += ORSEL_Authenticate(h, 0, KeyFor("guess").data()) == 0;
    return wrong;
  });
  kill(swapper, SIGKILL);
  waitpid(swapper, nullptr, 0);

  EXPECT_EQ(refused, 15);
  EXPECT_EQ(StoredState().failedAttempts, 15u);
}

}  // namespace
}  // namespace orsel::vdrive::testing
