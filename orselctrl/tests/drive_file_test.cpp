// Broken drive files through the C interface: every operation fails with an
// error number, and the file is never silently replaced.
#include <fstream>
#include <iterator>
#include <vector>

#include "vdrive_fixture.h"

namespace orsel::vdrive::testing {
namespace {

using DriveFileTest = VirtualDriveTest;

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<char> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Overwrites the file in place. The temporary stream closes at the end of the statement, so the
// bytes are there before the next drive call.
void WriteBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Mixes reading and changing calls, so callers can compare the file afterwards to prove that a
// failed change wrote nothing. The error record is checked after the first and last call; those
// between are checked for their zero result only.
void ExpectEveryOperationFailsWith(ORSEL_HANDLE h, int error) {
  StatusBytes status{};
  TimeStatusBytes time{};
  const Key key = KeyFor("x");
  EXPECT_EQ(ORSEL_GetDeviceStatus(h, status.data(), status.size()), 0);
  EXPECT_EQ(VirtualDriveTest::LastError(h), ErrnoRecord(error));
  EXPECT_EQ(ORSEL_GetTimeStatus(h, time.data(), time.size(), 0), 0);
  EXPECT_EQ(ORSEL_SetErasePeriod(h, 0), 0);
  EXPECT_EQ(ORSEL_Authenticate(h, 0, key.data()), 0);
  EXPECT_EQ(ORSEL_ResetAreaInfos(h, 1, 0), 0);
  EXPECT_EQ(VirtualDriveTest::LastError(h), ErrnoRecord(error));
}

TEST_F(DriveFileTest, CorruptFileFailsAndStaysAsItWas) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  auto bytes = FileBytes(DrivePath());
  // One flipped bit in the middle keeps the length intact, so the damage shows only in the
  // content.
  bytes[bytes.size() / 2] ^= 0x01;
  WriteBytes(DrivePath(), bytes);

  ExpectEveryOperationFailsWith(h, EBADMSG);
  EXPECT_EQ(FileBytes(DrivePath()), bytes);
  // A corrupt drive still counts and gets a handle, so its error can be shown.
  EXPECT_EQ(ORSEL_SearchDevices(), 1u);
  EXPECT_NE(ORSEL_GetDeviceHandle(0), 0u);
}

TEST_F(DriveFileTest, TruncatedFileFails) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  const auto whole = FileBytes(DrivePath());
  // Each cut is taken from the intact copy, not from the previous cut. Ten bytes end inside the
  // 16-byte header, and zero leaves an empty file.
  for (std::size_t length : {whole.size() - 1, whole.size() / 2, std::size_t{10}, std::size_t{0}}) {
    SCOPED_TRACE(length);
    const std::vector<char> truncated(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    WriteBytes(DrivePath(), truncated);
    ExpectEveryOperationFailsWith(h, EBADMSG);
    EXPECT_EQ(FileBytes(DrivePath()), truncated);
  }
}

TEST_F(DriveFileTest, RemovedDriveFailsWithNoSuchFile) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  std::filesystem::remove(DrivePath());
  // No search runs after the removal, so the handle still stands for the drive and the missing
  // file itself gives ENOENT; a search would have retired the handle with ENODEV.
  ExpectEveryOperationFailsWith(h, ENOENT);
  // The changing calls must not have created the drive anew.
  EXPECT_FALSE(std::filesystem::exists(DrivePath()));
}

TEST_F(DriveFileTest, WritesLeaveNoTemporaryFiles) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  for (uint32_t period = 1; period <= 5; ++period) ASSERT_NE(ORSEL_SetErasePeriod(h, period), 0);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    names.push_back(entry.path().filename());
  // Directory iteration has no fixed order, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  // Besides the drive, only the folder's operation lock, for the owner alone.
  EXPECT_EQ(names, (std::vector<std::string>{".drive-lock", "drive.vdrive"}));
  EXPECT_EQ(std::filesystem::status(dir_ / ".drive-lock").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The last of the five writes is the one that stays.
  EXPECT_EQ(StoredState().erasePeriodSeconds, 5u);
}

}  // namespace
}  // namespace orsel::vdrive::testing
