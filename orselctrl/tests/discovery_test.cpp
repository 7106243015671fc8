// Finding drives and handing out handles.
#include <fstream>

#include "vdrive_fixture.h"

namespace orsel::vdrive::testing {
namespace {

using DiscoveryTest = VirtualDriveTest;

TEST_F(DiscoveryTest, CountsTheDriveFilesAndNothingElse) {
  EXPECT_EQ(ORSEL_SearchDevices(), 0u);

  CreateDrive("first");
  // Lock file, leftovers of an interrupted write, foreign files, directories.
  std::ofstream(dir_ / ".first.vdrive.Ab12Cd");
  std::ofstream(dir_ / "notes.txt");
  std::ofstream(dir_ / ".hidden.vdrive");
  std::filesystem::create_directory(dir_ / "folder.vdrive");
  EXPECT_EQ(ORSEL_SearchDevices(), 1u);

  CreateDrive("second");
  EXPECT_EQ(ORSEL_SearchDevices(), 2u);
}

TEST_F(DiscoveryTest, MissingDirectoryHoldsNoDrive) {
  setenv("ORSEL_VDRIVE_DIR", (dir_ / "not-there").c_str(), 1);
  EXPECT_EQ(ORSEL_SearchDevices(), 0u);
  EXPECT_EQ(ORSEL_GetDeviceHandle(0), 0u);
}

// A handle is never released, so asking again for a drive answers the handle
// it has: the table cannot grow without bound.
TEST_F(DiscoveryTest, EachDriveKeepsOneHandle) {
  EXPECT_EQ(ORSEL_GetDeviceHandle(0), 0u);

  CreateDrive("a");
  CreateDrive("b");
  const ORSEL_HANDLE first = ORSEL_GetDeviceHandle(0);
  const ORSEL_HANDLE other = ORSEL_GetDeviceHandle(1);
  EXPECT_NE(first, 0u);
  EXPECT_NE(other, 0u);
  EXPECT_NE(first, other);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ORSEL_GetDeviceHandle(0), first);
    EXPECT_EQ(ORSEL_GetDeviceHandle(1), other);
  }
  EXPECT_EQ(ORSEL_GetDeviceHandle(2), 0u);
  EXPECT_EQ(LockState(first), 0);
}

TEST_F(DiscoveryTest, ScriptedHandleFailureAnswersZeroOnce) {
  CreateDrive();
  ChangeDrive(
      [](VirtualDrive& drive) { drive.ScriptFailure(Operation::kGetDeviceHandle, 1, DriveError::Errno(5)); });
  EXPECT_EQ(ORSEL_GetDeviceHandle(0), 0u);
  EXPECT_NE(ORSEL_GetDeviceHandle(0), 0u);
}

TEST_F(DiscoveryTest, UnknownHandleFailsEveryOperation) {
  CreateDrive();
  const ORSEL_HANDLE unknown = 0x7fffffff;
  StatusBytes status{};
  EXPECT_EQ(ORSEL_GetDeviceStatus(unknown, status.data(), status.size()), 0);
  EXPECT_EQ(ORSEL_Logout(0), 0);
  EXPECT_EQ(LastError(unknown), ErrnoRecord(EBADF));
}

}  // namespace
}  // namespace orsel::vdrive::testing
