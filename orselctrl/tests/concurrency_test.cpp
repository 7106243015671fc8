// Two processes working on one drive at once lose no update.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "safe_folder.h"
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

// Whoever removes the operation lock file, on its own or to make it anew,
// while three processes each give wrong passwords: every one is counted.
TEST_F(ConcurrencyTest, NoWrongPasswordIsLostWhileTheLockFileIsRemoved) {
  constexpr int kProcesses = 3;
  constexpr int kTries = 8;
  struct Case {
    const char* what;
    bool makeAnew;
  };
  const Case cases[] = {{"removed", false}, {"removed and made anew", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(DrivePath());
    const ORSEL_HANDLE h = CreateAndOpenDrive();
    ConfigureDrive(h, KeyFor("secret"), 99, 0);
    const std::string lockFile = (dir_ / kOperationLockFile).string();
    const pid_t remover = fork();
    if (remover == 0) {
      for (;;) {
        unlink(lockFile.c_str());
        if (c.makeAnew) close(open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
      }
    }

    const int refused = RunInChildren(kProcesses, [h] {
      int wrong = 0;
      for (int i = 0; i < kTries; ++i) {
        wrong += ORSEL_Authenticate(h, 0, KeyFor("guess").data()) == 0 &&
                 VirtualDriveTest::LastError(h) == SenseRecord(sense::kAuthenticationFailed);
      }
      return wrong;
    });
    kill(remover, SIGKILL);
    waitpid(remover, nullptr, 0);

    EXPECT_EQ(refused, kProcesses * kTries);
    EXPECT_EQ(StoredState().failedAttempts, static_cast<uint32_t>(kProcesses * kTries));
  }
}

// A lock file that is held is never replaced, whatever its mode became
// meanwhile (chmod -R go+r by a backup tool): the next call mends the mode
// on the file itself and waits for the holder.
TEST_F(ConcurrencyTest, AHeldLockFileIsMendedNeverReplaced) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, KeyFor("secret"), 99, 0);
  const std::string lockFile = (dir_ / kOperationLockFile).string();
  for (const mode_t widened : {mode_t{0644}, mode_t{0666}}) {
    SCOPED_TRACE(widened);
    const uint32_t failedBefore = StoredState().failedAttempts;
    const UniqueFd folder(open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    auto held = LockFolder(folder.Get(), geteuid());
    ASSERT_EQ(ErrorOf(held), std::nullopt);
    ASSERT_TRUE(held->Held());
    struct stat before {};
    ASSERT_EQ(fstat(held->file.Get(), &before), 0);
    ASSERT_EQ(chmod(lockFile.c_str(), widened), 0);

    const pid_t waiter = fork();
    if (waiter == 0) {
      // Not the holder's descriptors: the lock lives on while any copy of them does.
      held->file.Reset();
      held->folder.Reset();
      _exit(ORSEL_Authenticate(h, 0, KeyFor("guess").data()) == 0 ? 0 : 1);
    }
    // The waiter has looked at the file once its mode is mended.
    struct stat now {};
    do {
      ASSERT_EQ(stat(lockFile.c_str(), &now), 0);
    } while ((now.st_mode & 07777) != 0600);
    EXPECT_EQ(now.st_ino, before.st_ino) << "the held file was replaced";
    EXPECT_EQ(waitpid(waiter, nullptr, WNOHANG), 0) << "the call ran beside the holder";

    held = OperationLock{};
    int status = 0;
    ASSERT_EQ(waitpid(waiter, &status, 0), waiter);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(StoredState().failedAttempts, failedBefore + 1);
  }
}

}  // namespace
}  // namespace orsel::vdrive::testing
