// Automatic erasure after a period without access, and the idle lock.
#include <filesystem>
#include <functional>
#include <vector>

#include "vdrive_fixture.h"

namespace orsel::vdrive::testing {
namespace {

using ErasePeriodTest = VirtualDriveTest;

// The tests configure their drives with this key and offer it again to log in, so a refused login
// after the erasure cannot be blamed on a wrong password.
const Key kKey = KeyFor("password");

// The elapsed seconds are the four-byte field at offset 18 and the period is the one right behind
// it at 22.
uint32_t Elapsed(const TimeStatusBytes& record) {
  return GetField<18, 4>(record);
}
uint32_t ErasePeriod(const TimeStatusBytes& record) {
  return GetField<22, 4>(record);
}
// The expiry flag is the top bit of the first byte. The mask keeps the other seven bits from
// affecting the answer.
bool Expired(const TimeStatusBytes& record) {
  return (record[0] & 0x80) != 0;
}

TEST_F(ErasePeriodTest, KeyIsErasedWhenThePeriodRunsOut) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, kKey, 3, 600);

  AdvanceNow(599);
  auto record = TimeStatus(h);
  EXPECT_EQ(Elapsed(record), 599u);
  EXPECT_FALSE(Expired(record));
  EXPECT_EQ(LockState(h), 3);

  // One more second makes 599 into 600, equal to the period. Expiry therefore comes on reaching
  // the period, not on passing it, and the lock state goes from 3 (locked, key kept) to 5 (key
  // erased).
  AdvanceNow(1);
  record = TimeStatus(h);
  EXPECT_TRUE(Expired(record));
  EXPECT_EQ(Elapsed(record), 600u);
  EXPECT_EQ(ErasePeriod(record), 600u);
  EXPECT_EQ(LockState(h), 5);
  EXPECT_EQ(ORSEL_Authenticate(h, 0, kKey.data()), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kSecurityError));
  // The key must be gone from the stored drive file, not just refused at login.
  EXPECT_FALSE(StoredState().HasKey());

  // The erasure is done: moving the clock back does not bring the key back.
  SetNow(kStartTime);
  EXPECT_EQ(LockState(h), 5);
  EXPECT_TRUE(Expired(TimeStatus(h)));
}

TEST_F(ErasePeriodTest, ReadsAndClockSettingAreNoAccess) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, kKey, 3, 600);
  const std::array<uint8_t, 7> clock = {0x07, 0xE8, 1, 1, 0, 0, 0};
  // Three rounds of 100 s must add up to 300. An access in the last round would leave 0, and one
  // in the first round only 200.
  for (int i = 0; i < 3; ++i) {
    AdvanceNow(100);
    Status(h);
    AreaTable(h);
    ASSERT_NE(ORSEL_SetCurrentTime(h, clock.data(), clock.size()), 0);
    // A wrong password is no access either, or guessing would keep the key alive.
    ORSEL_Authenticate(h, 0, KeyFor("guess").data());
  }
  EXPECT_EQ(Elapsed(TimeStatus(h)), 300u);
}

// Reconnects and logouts are no access either: unplugging the drive must not
// put its erasure off.
TEST_F(ErasePeriodTest, ReconnectsAndLogoutsAreNoAccess) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureAndUnlock(h, kKey, 3, 600);
  AdvanceNow(100);
  ASSERT_NE(ORSEL_Logout(h), 0);
  AdvanceNow(100);
  ASSERT_NE(ORSEL_ReconnectDevice(h), 0);
  AdvanceNow(100);
  ASSERT_NE(ORSEL_Logout(h), 0);
  EXPECT_EQ(Elapsed(TimeStatus(h)), 300u);
}

// Each write that needs the drive unlocked or unsecured is an access.
TEST_F(ErasePeriodTest, PasswordChangesAndWritesRestartTheCount) {
  const Key newKey = KeyFor("new password");
  struct Case {
    const char* operation;
    std::function<int32_t(ORSEL_HANDLE)> call;
  };
  const std::vector<Case> onUnlocked = {
      {"ChangeAuthInfo_L1",
       [&](ORSEL_HANDLE h) {
         // The new key comes first and the current one second.
         return ORSEL_ChangeAuthInfo_L1(h, newKey.data(), kKey.data(), 1, 0, 3, 0, 0, 0);
       }},
      {"SetErasePeriod", [](ORSEL_HANDLE h) { return ORSEL_SetErasePeriod(h, 900); }},
      {"SetIdleLockPeriod", [](ORSEL_HANDLE h) { return ORSEL_SetIdleLockPeriod(h, 0); }},
  };
  for (const auto& c : onUnlocked) {
    SCOPED_TRACE(c.operation);
    // Each case needs a new drive file, or the changed password and the 900 s period would carry
    // over into the next case.
    std::filesystem::remove(DrivePath());
    const ORSEL_HANDLE h = CreateAndOpenDrive();
    ConfigureAndUnlock(h, kKey, 3, 600);
    // 500 s is short of the 600 s period, so the key still exists. A call that did not count as an
    // access would leave 500 here instead of 0.
    AdvanceNow(500);
    ASSERT_NE(c.call(h), 0);
    EXPECT_EQ(Elapsed(TimeStatus(h)), 0u);
  }

  // The clearing, on a drive logged out 500 s after its last access.
  std::filesystem::remove(DrivePath());
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, kKey, 3, 600);
  AdvanceNow(500);
  ASSERT_NE(ORSEL_ClearEncryptionInfo(h, 1, 0), 0);
  EXPECT_EQ(Elapsed(TimeStatus(h)), 0u);
}

TEST_F(ErasePeriodTest, AuthenticationRestartsTheCount) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, kKey, 3, 600);
  AdvanceNow(500);
  ASSERT_NE(ORSEL_Authenticate(h, 0, kKey.data()), 0);
  EXPECT_EQ(Elapsed(TimeStatus(h)), 0u);

  // 500 + 599 = 1099 s since the configuration is well past the period, so the drive stays
  // unlocked only because the login restarted the count.
  AdvanceNow(599);
  EXPECT_EQ(LockState(h), 4);
  EXPECT_FALSE(Expired(TimeStatus(h)));
}

TEST_F(ErasePeriodTest, PeriodZeroNeverErases) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, kKey, 3, 0);
  // Ten years of 365 days are 315,360,000 s, which still fits the four-byte field. With period 0
  // the count goes on but triggers nothing.
  AdvanceNow(int64_t{10} * 365 * 86400);
  const auto record = TimeStatus(h);
  EXPECT_FALSE(Expired(record));
  EXPECT_EQ(Elapsed(record), 315'360'000u);
  EXPECT_EQ(LockState(h), 3);
}

TEST_F(ErasePeriodTest, ElapsedTimeSetFromOutsideTakesEffect) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, kKey, 3, 86400);
  // This puts the count one second short of the period without moving the clock, so the next
  // second must erase the key.
  ChangeDrive([](VirtualDrive& drive) { drive.SetElapsedSeconds(86399); });
  EXPECT_EQ(Elapsed(TimeStatus(h)), 86399u);
  EXPECT_EQ(LockState(h), 3);
  AdvanceNow(1);
  EXPECT_EQ(LockState(h), 5);
}

TEST_F(ErasePeriodTest, IdleLockPeriodLocksAnUnlockedDrive) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureAndUnlock(h, kKey);
  ASSERT_NE(ORSEL_SetIdleLockPeriod(h, 60), 0);
  AdvanceNow(59);
  EXPECT_EQ(LockState(h), 4);
  // The lock state read at 59 s does not restart the idle count. At 60 s the drive is locked but
  // keeps its key: state 3, not 5.
  AdvanceNow(1);
  EXPECT_EQ(LockState(h), 3);
}

}  // namespace
}  // namespace orsel::vdrive::testing
