// A broken or hostile drive folder, for anyone: what is not a regular drive
// file, what a crashed write left, a folder that cannot be read, symlinks on
// the way. The library never hangs, never writes through a link, and shows
// an error rather than "no drive".
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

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
  EXPECT_EQ(names, (std::vector<std::string>{".drive.vdrive.Folder", ".notes.txt.Ab12Cd", "drive.vdrive"}));
  EXPECT_EQ(Content(outside), "not ours");
  EXPECT_EQ(std::filesystem::status(DrivePath()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::remove(outside);
}

}  // namespace
}  // namespace orsel::vdrive::testing
