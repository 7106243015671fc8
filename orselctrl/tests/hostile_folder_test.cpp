// A broken or hostile drive folder, for anyone: what is not a regular drive
// file, what a crashed write left, a folder that cannot be read, symlinks on
// the way. The library never hangs, never writes through a link, and shows
// an error rather than "no drive".
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <vector>

#include "drive_directory.h"
#include "other_user.h"
#include "vdrive_fixture.h"

namespace orsel::vdrive::testing {
namespace {

class HostileFolderTest : public VirtualDriveTest {
 protected:
  // Every operation on the one drive of the folder fails with `error`, and
  // the search still counts it: the programs show the error, not "no drive".
  static int ExpectEveryOperationFails(int error) {
    if (ORSEL_SearchDevices() != 1) return 1;
    const ORSEL_HANDLE h = ORSEL_GetDeviceHandle(0);
    if (h == 0) return 2;
    StatusBytes status{};
    TimeStatusBytes time{};
    const Key key = KeyFor("x");
    const std::vector<std::function<int32_t()>> calls = {
        [&] { return ORSEL_GetDeviceStatus(h, status.data(), status.size()); },
        [&] { return ORSEL_GetTimeStatus(h, time.data(), time.size(), 0); },
        [&] { return ORSEL_SetErasePeriod(h, 60); },
        [&] { return ORSEL_Authenticate(h, 0, key.data()); },
        [&] { return ORSEL_ClearEncryptionInfo(h, 1, 0); },
    };
    for (const auto& call : calls) {
      if (call() != 0 || LastError(h) != ErrnoRecord(error)) return 3;
    }
    return 0;
  }

  // A folder on the way to the drives, in one state after another: its mode,
  // and whose it is. Each state expects every call to fail with `error`, or
  // (0) the drive found and used.
  struct FolderState {
    const char* name;
    mode_t mode;
    bool anotherUsers;
    int error;
  };
  static void ExpectCallsWithFolderIn(const std::filesystem::path& folder,
                                      std::span<const FolderState> states) {
    const auto user = UnprivilegedUser();
    for (const FolderState& c : states) {
      SCOPED_TRACE(c.name);
      if (c.anotherUsers && !user) {
        std::cout << "[ SKIPPED  ] needs root: " << c.name << "\n";
        continue;
      }
      ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
      if (c.anotherUsers) {
        ASSERT_EQ(lchown(folder.c_str(), user->uid, user->gid), 0);
      }
      const int status = RunInChild([&] {
        if (c.error != 0) return ExpectEveryOperationFails(c.error);
        if (ORSEL_SearchDevices() != 1) return 11;
        return LockState(ORSEL_GetDeviceHandle(0)) == 0 ? 0 : 12;
      });
      EXPECT_EQ(status, 0);
      if (c.anotherUsers) {
        ASSERT_EQ(lchown(folder.c_str(), geteuid(), getegid()), 0);
      }
    }
  }

  static mode_t KindAt(const std::filesystem::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & S_IFMT;
  }

  static std::string Content(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// Each kind with its own error, refused before anything is read from it; a
// FIFO with no writer must not block (the child is killed if it hangs).
TEST_F(HostileFolderTest, WhatIsNotARegularFileIsRefusedByKind) {
  CreateDrive("real");
  const auto real = DrivePath("real");
  const std::filesystem::path elsewhere = dir_ / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  std::filesystem::rename(real, elsewhere / "real.vdrive");
  const std::string before = Content(elsewhere / "real.vdrive");

  struct Case {
    const char* kind;
    std::function<bool(const std::filesystem::path&)> make;  // false: not possible here
    int error;
  };
  const std::vector<Case> cases = {
      {"symlink to a drive",
       [&](const auto& path) { return symlink((elsewhere / "real.vdrive").c_str(), path.c_str()) == 0; },
       ELOOP},
      {"FIFO", [](const auto& path) { return mkfifo(path.c_str(), 0600) == 0; }, ESPIPE},
      {"socket",
       [](const auto& path) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
         const bool made = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         close(fd);
         return made;
       },
       ENXIO},
      {"character device",
       [](const auto& path) { return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }, ENODEV},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto path = DrivePath("odd");
    if (!c.make(path)) {
      std::cout << "[ SKIPPED  ] cannot make a " << c.kind << " here: " << std::strerror(errno) << "\n";
      continue;
    }
    const mode_t kind = KindAt(path);
    EXPECT_EQ(RunInChild([&] { return ExpectEveryOperationFails(c.error); }), 0);
    EXPECT_EQ(KindAt(path), kind) << "replaced";
    std::filesystem::remove(path);
  }
  EXPECT_EQ(Content(elsewhere / "real.vdrive"), before) << "written through the link";
}

TEST_F(HostileFolderTest, UnreadableFolderIsAnErrorNotNoDrive) {
  CreateDrive();
  const auto user = UnprivilegedUser();
  // Root reads any folder; an unprivileged user meets the refusal.
  const int result = user ? RunAsUser(*user, [] { return ExpectEveryOperationFails(EACCES); }) : [&] {
    std::filesystem::permissions(dir_, std::filesystem::perms::none);
    const int status = RunInChild([] { return ExpectEveryOperationFails(EACCES); });
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    return status;
  }();
  EXPECT_EQ(result, 0);
}

// A symlink on the way to the folder is followed only where nobody but root
// or this process's own user could have put it.
TEST_F(HostileFolderTest, SymlinkedFolderIsFollowedOnlyFromTrustedFolders) {
  const std::filesystem::path real = dir_ / "real";
  ASSERT_EQ(DriveDirectory(real).Create("drive", DriveState{}), std::nullopt);

  std::filesystem::create_symlink(real, dir_ / "own-link");
  setenv("ORSEL_VDRIVE_DIR", (dir_ / "own-link").c_str(), 1);
  EXPECT_EQ(ORSEL_SearchDevices(), 1u);
  EXPECT_EQ(LockState(ORSEL_GetDeviceHandle(0)), 0);

  // /tmp is writable by everyone: whoever put a link there is not trusted.
  std::string shared = "/tmp/orsel-link-XXXXXX";
  ASSERT_NE(mkdtemp(shared.data()), nullptr);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  std::filesystem::create_symlink(real, std::filesystem::path(shared) / "link");
  setenv("ORSEL_VDRIVE_DIR", (std::filesystem::path(shared) / "link").c_str(), 1);
  EXPECT_EQ(RunInChild([] { return ExpectEveryOperationFails(ELOOP); }), 0);
  std::filesystem::remove_all(shared);
}

// Whose folder may hold a link that is followed: one that nobody but its
// owner can write, and whose owner is root or this process's user. The same
// link anywhere else is refused.
TEST_F(HostileFolderTest, ALinkIsFollowedOnlyFromAFolderOnlyItsTrustedOwnerMayWrite) {
  const std::filesystem::path real = dir_ / "real";
  ASSERT_EQ(DriveDirectory(real).Create("drive", DriveState{}), std::nullopt);
  const std::filesystem::path holder = dir_ / "holder";
  std::filesystem::create_directory(holder);
  std::filesystem::create_symlink(real, holder / "link");
  setenv("ORSEL_VDRIVE_DIR", (holder / "link").c_str(), 1);
  const FolderState states[] = {
      {"ours, for us alone to write", 0755, false, 0},
      {"ours, the group may write", 0775, false, ELOOP},
      {"ours, others may write", 0757, false, ELOOP},
      {"another user's, for them alone to write", 0755, true, ELOOP},
  };
  ExpectCallsWithFolderIn(holder, states);
}

// In a folder others may write they could rename a lock file away or plant
// a drive: every call refuses it with EPERM, as one of another owner.
TEST_F(HostileFolderTest, AFolderOthersMayWriteIsRefused) {
  CreateDrive();
  const FolderState states[] = {
      {"for the owner alone", 0700, false, 0},
      {"readable by all", 0755, false, 0},
      {"the group may write", 0770, false, EPERM},
      {"others may write", 0707, false, EPERM},
      {"everybody may write, sticky", 01777, false, EPERM},
      {"another user's", 0755, true, EPERM},
  };
  ExpectCallsWithFolderIn(dir_, states);
  ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
  EXPECT_EQ(DriveDirectory(dir_).Create("more", DriveState{}), std::nullopt);
  ASSERT_EQ(chmod(dir_.c_str(), 0770), 0);
  EXPECT_EQ(DriveDirectory(dir_).Create("planted", DriveState{}), DriveError::Errno(EPERM));
  EXPECT_FALSE(std::filesystem::exists(DrivePath("planted")));
  ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
}

// Another user who may read the folder holds an exclusive flock on it and
// on every entry it can open there: the owner's calls still answer. A hang
// is caught by the child's time limit, not by timing the calls.
TEST_F(HostileFolderTest, AnotherUsersLocksInTheFolderMakeTheOwnerWaitForNothing) {
  const auto user = UnprivilegedUser();
  if (!user) GTEST_SKIP() << "needs root, to be another user";
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  EXPECT_EQ(LockState(h), 0);  // the operation lock file is there now
  std::ofstream(dir_ / "notes.txt") << "for all to read";
  ASSERT_EQ(chmod((dir_ / "notes.txt").c_str(), 0644), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);

  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    close(ready[0]);
    close(release[1]);
    if (setgroups(0, nullptr) != 0 || setresgid(user->gid, user->gid, user->gid) != 0 ||
        setresuid(user->uid, user->uid, user->uid) != 0)
      _exit(100);
    std::vector<int> held;
    const int folder = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0 && flock(folder, LOCK_EX | LOCK_NB) == 0) held.push_back(folder);
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      const int file = open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
      if (file >= 0 && flock(file, LOCK_EX | LOCK_NB) == 0) held.push_back(file);
    }
    const auto count = static_cast<char>(held.size());
    if (write(ready[1], &count, 1) != 1) _exit(101);
    char ignored;
    while (read(release[0], &ignored, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  EXPECT_GE(held, 2) << "the folder and the readable file";
  const int status = RunInChild([] {
    if (ORSEL_SearchDevices() != 1) return 1;
    const ORSEL_HANDLE h = ORSEL_GetDeviceHandle(0);
    StatusBytes status{};
    if (ORSEL_GetDeviceStatus(h, status.data(), status.size()) != 1) return 2;
    return ORSEL_SetErasePeriod(h, 60) == 1 ? 0 : 3;
  });
  close(release[1]);
  close(ready[0]);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(status, 0) << "128 + 9: killed after hanging";

  // Reading a drive the owner let others read takes no lock: the reader can
  // neither open the owner's lock file nor make one, and writes nothing.
  ASSERT_EQ(chmod(DrivePath().c_str(), 0644), 0);
  EXPECT_EQ(RunAsUser(*user,
                      [] {
                        if (ORSEL_SearchDevices() != 1) return 1;
                        StatusBytes status{};
                        return ORSEL_GetDeviceStatus(ORSEL_GetDeviceHandle(0), status.data(),
                                                     status.size()) == 1
                                   ? 0
                                   : 2;
                      }),
            0);
}

// A crash between writing the temporary copy and renaming it leaves a whole
// drive file behind, with the key hash of its time. The next write clears
// such leftovers, and new copies are private whatever the umask.
TEST_F(HostileFolderTest, WriteRemovesLeftoversOfCrashedWrites) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, KeyFor("old password"), 3, 0, false);
  const std::filesystem::path outside = dir_.string() + "-outside";
  std::ofstream(outside) << "not ours";
  std::filesystem::copy_file(DrivePath(), dir_ / ".drive.vdrive.Ab12Cd");
  std::filesystem::create_symlink(outside, dir_ / ".drive.vdrive.Zz99Yy");
  std::filesystem::create_directory(dir_ / ".drive.vdrive.Folder");
  std::ofstream(dir_ / ".notes.txt.Ab12Cd") << "not a leftover of ours";

  const mode_t mask = umask(0);
  EXPECT_NE(ORSEL_ClearEncryptionInfo(h, 1, 0), 0);
  umask(mask);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".drive-lock", ".drive.vdrive.Folder", ".notes.txt.Ab12Cd",
                                             "drive.vdrive"}));
  EXPECT_EQ(Content(outside), "not ours");
  EXPECT_EQ(std::filesystem::status(DrivePath()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::remove(outside);
}

}  // namespace
}  // namespace orsel::vdrive::testing
