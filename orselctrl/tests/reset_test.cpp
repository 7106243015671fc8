// Resetting the area layout, directly and through the fallback sequence the
// Settings program runs after a security refusal.
#include <cerrno>

#include "vdrive_fixture.h"

namespace orsel::vdrive::testing {
namespace {

using ResetTest = VirtualDriveTest;

const Key kKey = KeyFor("password");

void ExpectUnconfigured(const AreaTableBytes& table, const StatusBytes& status, const TimeStatusBytes& time) {
  EXPECT_EQ((GetField<0, 2>(table)), 30);
  EXPECT_EQ((GetField<24, 8>(table)), ~uint64_t{0});
  EXPECT_EQ(status[33], 0x00);
  EXPECT_EQ(time[0] & 0x80, 0);
  EXPECT_EQ((GetField<22, 4>(time)), 0u);
}

// Step 4 of the area reset of Settings, run in lock states 0 and 4.
void SwitchPeriodsOff(ORSEL_HANDLE h) {
  ASSERT_NE(ORSEL_SetErasePeriod(h, 0), 0);
  ASSERT_NE(ORSEL_SetIdleLockPeriod(h, 0), 0);
}

// Steps 5 to 7 of the area reset of Settings: the reset is refused for
// security, and the fallback for the state then read lets it through.
void ResetWithFallback(ORSEL_HANDLE h, uint8_t stateAtFallback) {
  ASSERT_EQ(ORSEL_ResetAreaInfos(h, 1, 0), 0);
  const ErrorRecord refusal = VirtualDriveTest::LastError(h);
  EXPECT_EQ(refusal.errorCode, 0u);
  EXPECT_EQ(refusal.asc, 0x74);
  EXPECT_EQ(refusal.ascq, 0x00);

  uint8_t state = VirtualDriveTest::LockState(h);
  ASSERT_EQ(state, stateAtFallback);
  if (state == 4) {
    ASSERT_NE(ORSEL_Logout(h), 0);
    state = 2;
  }
  if (state == 1 || state == 2 || state == 3 || state == 5) {
    ASSERT_NE(ORSEL_ClearEncryptionInfo(h, 1, 0), 0);
  }
  ASSERT_NE(ORSEL_ResetAreaInfos(h, 1, 0), 0);
  ORSEL_ReconnectDevice(h);
}

TEST_F(ResetTest, UnconfiguredOrUnencryptedDriveResetsAtOnce) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  EXPECT_NE(ORSEL_ResetAreaInfos(h, 1, 0), 0);

  std::array<uint8_t, 20> entry{};
  SetField<12, 8>(entry, 1000);
  ASSERT_NE(ORSEL_SetAreaInfos(h, entry.data(), entry.size(), 0), 0);
  ASSERT_NE(ORSEL_SetErasePeriod(h, 60), 0);
  EXPECT_NE(ORSEL_ResetAreaInfos(h, 1, 0), 0);
  ExpectUnconfigured(AreaTable(h), Status(h), TimeStatus(h));
}

TEST_F(ResetTest, UnlockedDriveResetsThroughLogoutAndClearing) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureAndUnlock(h, kKey, 3, 3600);
  SwitchPeriodsOff(h);
  ResetWithFallback(h, 4);
  ExpectUnconfigured(AreaTable(h), Status(h), TimeStatus(h));
  EXPECT_FALSE(StoredState().HasKey());
  EXPECT_FALSE(StoredState().encryption);
}

TEST_F(ResetTest, FallbackClearsInEveryStateItMeetsAfterTheRefusal) {
  struct Case {
    const char* how;
    uint8_t state;
    std::function<void(VirtualDriveTest&, ORSEL_HANDLE)> reach;
  };
  const std::vector<Case> cases = {
      {"key set, not reconnected", 1,
       [](VirtualDriveTest& t, ORSEL_HANDLE h) { t.ConfigureDrive(h, kKey, 3, 0, false); }},
      {"logged out", 2,
       [](VirtualDriveTest& t, ORSEL_HANDLE h) {
         t.ConfigureAndUnlock(h, kKey);
         ORSEL_Logout(h);
       }},
      {"locked", 3, [](VirtualDriveTest& t, ORSEL_HANDLE h) { t.ConfigureDrive(h, kKey, 3, 0); }},
      {"erased by time", 5,
       [](VirtualDriveTest& t, ORSEL_HANDLE h) {
         t.ConfigureDrive(h, kKey, 3, 60);
         t.AdvanceNow(60);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string name = "drive-" + std::to_string(c.state);
    CreateDrive(name);
    const ORSEL_HANDLE h = ORSEL_GetDeviceHandle(static_cast<uint32_t>(ORSEL_SearchDevices() - 1));
    c.reach(*this, h);
    ASSERT_EQ(LockState(h), c.state);
    ResetWithFallback(h, c.state);
    ExpectUnconfigured(AreaTable(h), Status(h), TimeStatus(h));
  }
}

TEST_F(ResetTest, ClearingNeedsLogoutOfAnUnlockedDrive) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureAndUnlock(h, kKey);
  EXPECT_EQ(ORSEL_ClearEncryptionInfo(h, 1, 0), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kCommandSequenceError));
  EXPECT_TRUE(StoredState().HasKey());
}

// Clearing is a crypto erase: both passwords go, the level-2 one with its
// flag, while the layout and the periods stay.
TEST_F(ResetTest, ClearingDiscardsBothPasswordsAndKeepsLayoutAndPeriods) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, kKey, 3, 3600);
  ChangeDrive([](VirtualDrive& drive) { drive.SetLevel2Password(true); });
  ORSEL_ReconnectDevice(h);
  ASSERT_EQ(Status(h)[33], 0x42);
  const AreaTableBytes layout = AreaTable(h);

  ASSERT_NE(ORSEL_ClearEncryptionInfo(h, 1, 0), 0);
  EXPECT_EQ(Status(h)[33], 0x00);
  EXPECT_EQ(AreaTable(h), layout);
  EXPECT_EQ((GetField<22, 4>(TimeStatus(h))), 3600u);
  EXPECT_EQ(ORSEL_Authenticate(h, 0, kKey.data()), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kCommandSequenceError));

  // With no level-2 password left, a new key locks the drive for level 1.
  ASSERT_NE(ORSEL_SetEncryptionInfo(h, 0, 1, 0), 0);
  ASSERT_NE(ORSEL_SetAuthInfo_L1(h, kKey.data(), 1, 0, 3, 0, 0, 0), 0);
  ORSEL_ReconnectDevice(h);
  EXPECT_EQ(Status(h)[33], 0x03);
}

TEST_F(ResetTest, ResetKeepsCapacityAndClock) {
  CreateDrive("drive", 1'000'001, /*clockValid=*/true);
  ASSERT_EQ(ORSEL_SearchDevices(), 1u);
  const ORSEL_HANDLE h = ORSEL_GetDeviceHandle(0);
  ConfigureDrive(h, kKey, 3, 0, false);
  ASSERT_NE(ORSEL_ClearEncryptionInfo(h, 1, 0), 0);
  ASSERT_NE(ORSEL_ResetAreaInfos(h, 1, 0), 0);
  EXPECT_EQ((GetField<4, 8>(AreaTable(h))), 1'000'001u);
  EXPECT_EQ(TimeStatus(h)[0] & 0x40, 0);
}

// Scripted failures belong to the test, not to the drive's set-up: a reset
// leaves them for the calls they were scripted for.
TEST_F(ResetTest, ResetKeepsScriptedFailures) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ChangeDrive(
      [](VirtualDrive& drive) { drive.ScriptFailure(Operation::kLogout, 2, DriveError::Errno(EIO), 1); });
  const auto scripted = StoredState().scriptedFailures;
  ASSERT_NE(ORSEL_ResetAreaInfos(h, 1, 0), 0);
  EXPECT_EQ(StoredState().scriptedFailures, scripted);
  EXPECT_NE(ORSEL_Logout(h), 0);
  EXPECT_EQ(ORSEL_Logout(h), 0);
  EXPECT_EQ(LastError(h), ErrnoRecord(EIO));
}

}  // namespace
}  // namespace orsel::vdrive::testing
