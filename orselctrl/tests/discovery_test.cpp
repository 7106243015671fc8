// Finding drives and handing out handles.
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "drive_directory.h"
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
  CreateDrive();
  EXPECT_EQ(ORSEL_SearchDevices(), 1u);
  setenv("ORSEL_VDRIVE_DIR", (dir_ / "not-there").c_str(), 1);
  EXPECT_EQ(ORSEL_SearchDevices(), 0u);
  EXPECT_EQ(ORSEL_GetDeviceHandle(0), 0u);
}

// Asking again for a drive answers the handle it has, search after search.
TEST_F(DiscoveryTest, EachDriveKeepsOneHandle) {
  EXPECT_EQ(ORSEL_SearchDevices(), 0u);
  EXPECT_EQ(ORSEL_GetDeviceHandle(0), 0u);

  CreateDrive("a");
  CreateDrive("b");
  EXPECT_EQ(ORSEL_SearchDevices(), 2u);
  const ORSEL_HANDLE first = ORSEL_GetDeviceHandle(0);
  const ORSEL_HANDLE other = ORSEL_GetDeviceHandle(1);
  EXPECT_NE(first, 0u);
  EXPECT_NE(other, 0u);
  EXPECT_NE(first, other);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ORSEL_SearchDevices(), 2u);
    EXPECT_EQ(ORSEL_GetDeviceHandle(0), first);
    EXPECT_EQ(ORSEL_GetDeviceHandle(1), other);
  }
  EXPECT_EQ(ORSEL_GetDeviceHandle(2), 0u);
  EXPECT_EQ(LockState(first), 0);
}

TEST_F(DiscoveryTest, ScriptedHandleFailureAnswersZeroOnce) {
  CreateDrive();
  ASSERT_EQ(ORSEL_SearchDevices(), 1u);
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

// A look is one snapshot: drives that come or go after a search shift no
// number until the next search; a drive gone at a search loses its handle
// for good (ENODEV), and the handles of the drives still there stay.
TEST_F(DiscoveryTest, HandleRequestsIndexTheListingOfTheLastSearch) {
  CreateDrive("a");
  CreateDrive("c");
  ASSERT_EQ(ORSEL_SearchDevices(), 2u);
  const ORSEL_HANDLE a = ORSEL_GetDeviceHandle(0);
  const ORSEL_HANDLE c = ORSEL_GetDeviceHandle(1);
  ASSERT_NE(a, 0u);
  ASSERT_NE(c, 0u);

  CreateDrive("b");  // would be number 1 in a new listing
  std::filesystem::remove(DrivePath("a"));
  EXPECT_EQ(ORSEL_GetDeviceHandle(1), c) << "a drive added after the search shifted the numbers";
  // Number 0 is still the drive that went: its own handle or none, never b's.
  const ORSEL_HANDLE gone = ORSEL_GetDeviceHandle(0);
  EXPECT_TRUE(gone == a || gone == 0u) << gone;
  EXPECT_EQ(ORSEL_GetDeviceHandle(2), 0u) << "not listed at the search";

  ASSERT_EQ(ORSEL_SearchDevices(), 2u);
  const ORSEL_HANDLE b = ORSEL_GetDeviceHandle(0);
  EXPECT_NE(b, 0u);
  EXPECT_NE(b, a);
  EXPECT_EQ(ORSEL_GetDeviceHandle(1), c) << "a drive still listed keeps its handle";
  StatusBytes status{};
  EXPECT_EQ(ORSEL_GetDeviceStatus(a, status.data(), status.size()), 0);
  EXPECT_EQ(LastError(a), ErrnoRecord(ENODEV));

  // The same name again: a new handle, and the old one still reaches nothing.
  CreateDrive("a");
  ASSERT_EQ(ORSEL_SearchDevices(), 3u);
  const ORSEL_HANDLE again = ORSEL_GetDeviceHandle(0);
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, a);
  EXPECT_NE(again, b);
  EXPECT_EQ(ORSEL_GetDeviceStatus(a, status.data(), status.size()), 0);
  EXPECT_EQ(LastError(a), ErrnoRecord(ENODEV));
  EXPECT_EQ(ORSEL_GetDeviceStatus(again, status.data(), status.size()), 1);
}

// More drives than any fixed table came and went in one process: each new
// one still gets a handle, never a number given before.
TEST_F(DiscoveryTest, DrivesComingAndGoingPastAThousandStillGetHandles) {
  std::set<ORSEL_HANDLE> given;
  for (int round = 0; round < 1100; ++round) {
    const std::string name = "d" + std::to_string(round);
    CreateDrive(name);
    ASSERT_EQ(ORSEL_SearchDevices(), 1u) << name;
    const ORSEL_HANDLE h = ORSEL_GetDeviceHandle(0);
    ASSERT_NE(h, 0u) << name;
    ASSERT_TRUE(given.insert(h).second) << name << " got number " << h << " again";
    std::filesystem::remove(DrivePath(name));
  }
}

}  // namespace
}  // namespace orsel::vdrive::testing

namespace orsel::vdrive::testing {
namespace {

// The calls after a search work in the folder that search opened: a link
// re-pointed or the folder renamed meanwhile changes nothing until the next
// search, and no call writes a drive the search did not find.
TEST_F(DiscoveryTest, CallsGoToTheFolderTheSearchOpened) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const fs::path& link, const fs::path& searched, const fs::path& other)> change;
    const char* searchedNow;  // where the searched folder's drive is afterwards, under dir_
  };
  const Case cases[] = {
      {"the link re-pointed",
       [](const fs::path& link, const fs::path&, const fs::path& other) {
         fs::remove(link);
         fs::create_directory_symlink(other, link);
       },
       "searched"},
      {"the folder renamed, another put in its place",
       [](const fs::path&, const fs::path& searched, const fs::path& other) {
         fs::rename(searched, searched.string() + "-renamed");
         fs::rename(other, searched);
       },
       "searched-renamed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path searched = dir_ / "searched";
    const fs::path other = dir_ / "other";
    const fs::path link = dir_ / "link";
    for (const fs::path& folder : {searched, other}) {
      fs::create_directories(folder);
      fs::permissions(folder, fs::perms::owner_all);
      ASSERT_EQ(DriveDirectory(folder).Create("drive", NewDriveState(kDefaultTotalSectors, false, now_)),
                std::nullopt);
    }
    fs::create_directory_symlink(searched, link);
    setenv("ORSEL_VDRIVE_DIR", link.c_str(), 1);
    ASSERT_EQ(ORSEL_SearchDevices(), 1u);
    const ORSEL_HANDLE h = ORSEL_GetDeviceHandle(0);
    ASSERT_NE(h, 0u);

    c.change(link, searched, other);
    ASSERT_EQ(ORSEL_SetIdleLockPeriod(h, 600), 1);

    const DriveState written = *DriveDirectory(dir_ / c.searchedNow).Read("drive");
    EXPECT_EQ(written.idleLockPeriodSeconds, 600u);
    // What the path names now was neither read nor written.
    EXPECT_EQ(DriveDirectory(link).Read("drive")->idleLockPeriodSeconds, 0u);

    // The next search finds the folder the path names now: a drive of its own.
    ASSERT_EQ(ORSEL_SearchDevices(), 1u);
    const ORSEL_HANDLE next = ORSEL_GetDeviceHandle(0);
    EXPECT_NE(next, h);
    EXPECT_EQ(ORSEL_SetIdleLockPeriod(h, 900), 0) << "the handle of a drive no longer listed";
    ASSERT_EQ(ORSEL_SetIdleLockPeriod(next, 300), 1);
    EXPECT_EQ(DriveDirectory(link).Read("drive")->idleLockPeriodSeconds, 300u);
    EXPECT_EQ(DriveDirectory(dir_ / c.searchedNow).Read("drive")->idleLockPeriodSeconds, 600u);

    for (const char* name : {"searched", "searched-renamed", "other", "link"}) fs::remove_all(dir_ / name);
  }
}

}  // namespace
}  // namespace orsel::vdrive::testing
