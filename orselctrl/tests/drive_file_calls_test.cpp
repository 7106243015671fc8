// What the drive-file code does to the folder, call by call, seen through the
// seam that the tests link in place of the system calls: the order that makes
// a write survive a crash, the look at an entry before anything opens it, and
// the checks that hold when the entry is swapped between the look and the open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "drive_file.h"
#include "drive_state.h"
#include "file_call_seam.h"
#include "unique_fd.h"

namespace orsel::vdrive {
namespace {

namespace fs = std::filesystem;
using file_calls::TheSeam;

constexpr char kDrive[] = "drive.vdrive";

class DriveFileCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orsel-calls-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    folder_.Reset(open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder_.IsOpen());
    TheSeam() = {};
  }
  void TearDown() override {
    TheSeam() = {};
    fs::remove_all(dir_);
  }

  // A sound drive file at `path`, written by the code under test elsewhere.
  void WriteSoundDrive(const fs::path& path) {
    fs::create_directories(path.parent_path());
    UniqueFd other(open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_FALSE(WriteDriveFile(other.Get(), path.filename().string(), NewDriveState(1024, true, 0)));
    TheSeam() = {};
  }

  MaybeError Read() { return ErrorOf(ReadDriveFile(folder_.Get(), kDrive)); }

  bool Opened(const std::string& name) const {
    for (const auto& call : TheSeam().calls) {
      if (call == "open " + name) return true;
    }
    return false;
  }

  fs::path dir_;
  UniqueFd folder_;
};

TEST_F(DriveFileCallsTest, WriteSyncsTheCopyThenRenamesThenSyncsTheFolder) {
  ASSERT_FALSE(WriteDriveFile(folder_.Get(), kDrive, NewDriveState(1024, true, 0)));
  const std::vector<std::string> expected = {"open .drive.vdrive.*", "sync file",
                                             "rename .drive.vdrive.* drive.vdrive", "sync folder"};
  EXPECT_EQ(TheSeam().calls, expected);
}

TEST_F(DriveFileCallsTest, WriteSetsTheFileModeWhateverTheUmask) {
  for (const mode_t mask : {0777, 0277, 0022}) {
    const mode_t old = umask(mask);
    const MaybeError error = WriteDriveFile(folder_.Get(), kDrive, NewDriveState(1024, true, 0));
    umask(old);
    ASSERT_FALSE(error) << std::oct << mask;
    struct stat info {};
    ASSERT_EQ(stat((dir_ / kDrive).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "umask " << std::oct << mask;
  }
}

// Each kind but a regular file is refused from the look alone: nothing opens it.
TEST_F(DriveFileCallsTest, EntryThatIsNoFileIsNeverOpened) {
  struct Case {
    const char* kind;
    std::function<void(const fs::path&)> make;
    int error;
  };
  const std::vector<Case> cases = {
      {"symlink",
       [this](const fs::path& p) {
         WriteSoundDrive(dir_ / "real" / "x.vdrive");
         fs::create_symlink(dir_ / "real" / "x.vdrive", p);
       },
       ELOOP},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, EISDIR},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, ESPIPE},
      {"socket",
       [](const fs::path& p) {
         UniqueFd s(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(p.string().size(), sizeof address.sun_path);
         p.string().copy(address.sun_path, sizeof address.sun_path - 1);
         ASSERT_EQ(bind(s.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
       },
       ENXIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    fs::remove_all(dir_ / kDrive);
    c.make(dir_ / kDrive);
    TheSeam() = {};
    EXPECT_EQ(Read(), DriveError::Errno(c.error));
    EXPECT_FALSE(Opened(kDrive)) << "opened a " << c.kind;
  }
}

TEST_F(DriveFileCallsTest, DeviceIsNeverOpened) {
  if (geteuid() != 0) GTEST_SKIP() << "only root makes a device node";
  // /dev/null's numbers: opened, it would read as an empty file.
  if (mknod((dir_ / kDrive).c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no device nodes here: " << std::strerror(errno);
  }
  EXPECT_EQ(Read(), DriveError::Errno(ENODEV));
  EXPECT_FALSE(Opened(kDrive));
}

// A regular file at the look, something else at the open: the open and the
// look at what was opened still refuse it.
TEST_F(DriveFileCallsTest, EntrySwappedBetweenTheLookAndTheOpenIsRefused) {
  struct Case {
    const char* kind;
    std::function<void(const fs::path&)> swapIn;
    int error;
  };
  const std::vector<Case> cases = {
      {"symlink to a sound drive",
       [this](const fs::path& p) { fs::create_symlink(dir_ / "real" / "x.vdrive", p); }, ELOOP},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, ESPIPE},
  };
  WriteSoundDrive(dir_ / "real" / "x.vdrive");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    fs::remove_all(dir_ / kDrive);
    WriteSoundDrive(dir_ / kDrive);
    ASSERT_FALSE(Read());
    TheSeam().beforeOpenOf = kDrive;
    TheSeam().beforeOpen = [&] {
      fs::remove(dir_ / kDrive);
      c.swapIn(dir_ / kDrive);
    };
    EXPECT_EQ(Read(), DriveError::Errno(c.error));
    EXPECT_TRUE(Opened(kDrive)) << "the swap did not happen between the look and the open";
  }
}

// The size is checked before anything is held for the bytes: a huge sparse
// file costs neither memory nor a long read.
TEST_F(DriveFileCallsTest, HugeFileIsDamageUnread) {
  for (const off_t size : {off_t{64 * 1024 + 1}, off_t{1} << 40}) {
    SCOPED_TRACE(size);
    {
      UniqueFd file(open((dir_ / kDrive).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
      ASSERT_TRUE(file.IsOpen());
      if (ftruncate(file.Get(), size) != 0) GTEST_SKIP() << "no sparse file of " << size << " bytes here";
    }
    EXPECT_EQ(Read(), DriveError::Errno(EBADMSG));
  }
}

}  // namespace
}  // namespace orsel::vdrive
