// The initial set-up, locking, authentication and the password change.
#include <functional>
#include <vector>

#include "vdrive_fixture.h"

namespace orsel::vdrive::testing {
namespace {

using SetupAndAuthTest = VirtualDriveTest;

// A call that must fail, with its name for the trace. The lambdas capture the handle and buffers
// by reference, so they have to run while the test's locals live.
struct RefusedCall {
  const char* operation;
  std::function<int32_t()> call;
};

// Each call fails, and the drive says why: a security error.
void ExpectEachRefused(ORSEL_HANDLE h, const std::vector<RefusedCall>& calls) {
  for (const RefusedCall& c : calls) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(c.call(), 0);
    // Read straight after its call, so the record belongs to that call and not to a later one.
    EXPECT_EQ(VirtualDriveTest::LastError(h), SenseRecord(sense::kSecurityError));
  }
}

const Key kKey = KeyFor("correct horse");
// Also serves as the new key in calls that must be refused, where its acceptance would show as a
// changed drive.
const Key kWrongKey = KeyFor("wrong horse");

TEST_F(SetupAndAuthTest, NewDriveIsUnconfiguredWithInvalidClock) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();

  EXPECT_EQ(Status(h)[33], 0x00);
  const auto table = AreaTable(h);
  // The leading length does not count its own two bytes: 10 bytes of header remain plus 20 for
  // each area, so 30 for one area and 50 for two. Entries therefore start at bytes 12 and 32.
  EXPECT_EQ((GetField<0, 2>(table)), 30);
  EXPECT_EQ(table[3], 1);
  EXPECT_EQ((GetField<4, 8>(table)), kDefaultTotalSectors);
  // All bits set: the single area of a new drive carries no sector count here, unlike the areas
  // after a set-up.
  EXPECT_EQ((GetField<24, 8>(table)), ~uint64_t{0});
  const auto time = TimeStatus(h);
  EXPECT_EQ(time[0], 0x40);
  EXPECT_EQ((GetField<18, 4>(time)), 0u);
  EXPECT_EQ((GetField<22, 4>(time)), 0u);
}

TEST_F(SetupAndAuthTest, InitialSetupLocksTheDriveOnReconnect) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  // Without the reconnect the key is stored but not yet in force, which is state 1; the table is
  // read in that state.
  ConfigureDrive(h, kKey, 5, 3600, /*reconnect=*/false);
  EXPECT_EQ(LockState(h), 1);

  const auto table = AreaTable(h);
  EXPECT_EQ((GetField<0, 2>(table)), 50);
  EXPECT_EQ(table[3], 2);
  EXPECT_EQ(table[12], 0x00);
  EXPECT_EQ(table[13], 0x41);
  // Offset 12 of the first entry (12 + 12 = 24). The same field of the second entry is at 32 + 12
  // = 44, and it is also the one that the tests fill with 100 in the entries they pass to
  // SetAreaInfos.
  EXPECT_EQ((GetField<24, 8>(table)), 3'932'160u);
  EXPECT_EQ(table[32], 0x40);
  EXPECT_EQ(table[33], 0xC1);
  EXPECT_EQ((GetField<36, 8>(table)), 3'932'160u);
  EXPECT_EQ((GetField<44, 8>(table)), 3'932'160u);
  EXPECT_EQ((GetField<22, 4>(TimeStatus(h))), 3600u);

  EXPECT_NE(ORSEL_ReconnectDevice(h), 0);
  // Compares the whole status byte, not just the lock state, so a stray higher bit such as the
  // 0x40 of a level-2 password would fail here.
  EXPECT_EQ(Status(h)[33], 0x03);

  const DriveState stored = StoredState();
  EXPECT_TRUE(stored.encryption);
  EXPECT_EQ(stored.retryLimit, 5);
  EXPECT_TRUE(stored.keyHash.starts_with("$argon2id$"));
  // The key never reaches the file in the clear.
  EXPECT_EQ(stored.keyHash.find(std::string(kKey.begin(), kKey.end())), std::string::npos);
}

TEST_F(SetupAndAuthTest, RightKeyUnlocksAndClearsTheFailureCount) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  // With a limit of 2, two wrong keys are still allowed: the count reaches the limit without
  // exceeding it, the drive stays locked in state 3, and the right key then sets the count back to
  // 0.
  ConfigureDrive(h, kKey, 2, 0);

  EXPECT_EQ(ORSEL_Authenticate(h, 0, kWrongKey.data()), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kAuthenticationFailed));
  EXPECT_EQ(ORSEL_Authenticate(h, 0, kWrongKey.data()), 0);
  EXPECT_EQ(StoredState().failedAttempts, 2u);
  EXPECT_EQ(LockState(h), 3);

  EXPECT_NE(ORSEL_Authenticate(h, 0, kKey.data()), 0);
  EXPECT_EQ(LockState(h), 4);
  EXPECT_EQ(StoredState().failedAttempts, 0u);
}

TEST_F(SetupAndAuthTest, FailuresBeyondTheLimitLoseTheKeyForGood) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, kKey, 2, 0);

  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(ORSEL_Authenticate(h, 0, kWrongKey.data()), 0);
    EXPECT_EQ(LastError(h), SenseRecord(sense::kAuthenticationFailed));
  }
  // The third failure exceeds the limit of 2: not a wrong password any more.
  EXPECT_EQ(ORSEL_Authenticate(h, 0, kWrongKey.data()), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kSecurityError));
  EXPECT_EQ(LockState(h), 5);
  // Losing the drive drops the stored key itself, which is why the right key is refused below as
  // well.
  EXPECT_FALSE(StoredState().HasKey());

  EXPECT_EQ(ORSEL_Authenticate(h, 0, kKey.data()), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kSecurityError));
  // A drive without a key normally reconnects to state 0. The lost state has to win over that
  // rule, or a reconnect would open the drive.
  ORSEL_ReconnectDevice(h);
  EXPECT_EQ(LockState(h), 5);
}

// Wrong keys count alike in both calls that take one, and a reconnect
// forgets none of them, or each reconnect would give the limit anew.
TEST_F(SetupAndAuthTest, WrongKeysOfBothCallsCountAcrossReconnects) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, kKey, 2, 0);

  EXPECT_EQ(ORSEL_Authenticate(h, 0, kWrongKey.data()), 0);
  ORSEL_ReconnectDevice(h);
  EXPECT_EQ(StoredState().failedAttempts, 1u);
  // Resets the count, so the loop below starts from 0 and has the full limit of 2 again.
  ASSERT_NE(ORSEL_Authenticate(h, 0, kKey.data()), 0);
  EXPECT_EQ(StoredState().failedAttempts, 0u);

  for (uint32_t attempt = 1; attempt <= 2; ++attempt) {
    // The new key comes first and the current one second, so the wrong key here is the one being
    // checked. The drive is unlocked at this point, and the failure counts all the same.
    EXPECT_EQ(ORSEL_ChangeAuthInfo_L1(h, kKey.data(), kWrongKey.data(), 1, 0, 2, 0, 0, 0), 0);
    EXPECT_EQ(LastError(h), SenseRecord(sense::kAuthenticationFailed));
    EXPECT_EQ(StoredState().failedAttempts, attempt);
  }
  ORSEL_ReconnectDevice(h);
  EXPECT_EQ(StoredState().failedAttempts, 2u);
  // The reconnect locks the unlocked drive again, but a count of 2 does not exceed the limit, so
  // it is not lost yet.
  EXPECT_EQ(LockState(h), 3);

  // The third wrong key of the three calls exceeds the limit of 2.
  EXPECT_EQ(ORSEL_Authenticate(h, 0, kWrongKey.data()), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kSecurityError));
  EXPECT_EQ(LockState(h), 5);
}

// An unlocked drive is configured: its layout, encryption and key change only
// through the password change and the reset, never by a new set-up.
TEST_F(SetupAndAuthTest, UnlockedDriveRefusesANewSetUp) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureAndUnlock(h, kKey, 3, 0);
  const DriveState before = StoredState();
  std::array<uint8_t, 20> entry{};
  // A nonzero sector count, so that the refusal comes from the state of the drive and not from an
  // empty entry.
  SetField<12, 8>(entry, 100);

  const std::vector<RefusedCall> calls = {
      {"SetAreaInfos", [&] { return ORSEL_SetAreaInfos(h, entry.data(), entry.size(), 0); }},
      {"SetEncryptionInfo", [&] { return ORSEL_SetEncryptionInfo(h, 0, 1, 0); }},
      {"SetAuthInfo_L1", [&] { return ORSEL_SetAuthInfo_L1(h, kWrongKey.data(), 1, 0, 3, 0, 0, 0); }},
  };
  ExpectEachRefused(h, calls);
  // Compares the complete stored state: besides layout and key, the failure count is unchanged
  // too, so the other key offered to SetAuthInfo_L1 did not count as a wrong attempt.
  EXPECT_EQ(StoredState(), before);
  EXPECT_EQ(LockState(h), 4);
}

// A lost drive still shows itself, sets its clock and reconnects (staying
// lost), and takes nothing else but the clearing.
TEST_F(SetupAndAuthTest, LostDriveRefusesAllButReadsAndClearing) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureAndUnlock(h, kKey, 3, 600);
  // Sets the state directly instead of using up the attempts, so the refusals below depend on the
  // state alone.
  ChangeDrive([](VirtualDrive& drive) { drive.ForceLockState(LockState::kLost); });
  std::array<uint8_t, 20> entry{};
  SetField<12, 8>(entry, 100);

  const std::vector<RefusedCall> calls = {
      {"SetAreaInfos", [&] { return ORSEL_SetAreaInfos(h, entry.data(), entry.size(), 0); }},
      {"SetEncryptionInfo", [&] { return ORSEL_SetEncryptionInfo(h, 0, 1, 0); }},
      {"SetAuthInfo_L1", [&] { return ORSEL_SetAuthInfo_L1(h, kKey.data(), 1, 0, 3, 0, 0, 0); }},
      {"ChangeAuthInfo_L1",
       [&] { return ORSEL_ChangeAuthInfo_L1(h, kKey.data(), kKey.data(), 1, 0, 3, 0, 0, 0); }},
      {"Authenticate", [&] { return ORSEL_Authenticate(h, 0, kKey.data()); }},
      {"SetErasePeriod", [&] { return ORSEL_SetErasePeriod(h, 0); }},
      {"SetIdleLockPeriod", [&] { return ORSEL_SetIdleLockPeriod(h, 60); }},
      {"ResetAreaInfos", [&] { return ORSEL_ResetAreaInfos(h, 1, 0); }},
  };
  ExpectEachRefused(h, calls);
  const DriveState stored = StoredState();
  // The refused calls asked for an erase period of 0 and an idle lock period of 60; the old 600
  // and 0 show that neither was stored.
  EXPECT_EQ(stored.erasePeriodSeconds, 600u);
  EXPECT_EQ(stored.idleLockPeriodSeconds, 0u);
  EXPECT_EQ(stored.areas.size(), 2u);

  const std::array<uint8_t, 7> clock = {0x07, 0xDD, 5, 1, 0, 3, 7};
  EXPECT_NE(ORSEL_SetCurrentTime(h, clock.data(), clock.size()), 0);
  EXPECT_NE(ORSEL_Logout(h), 0);
  EXPECT_NE(ORSEL_ReconnectDevice(h), 0);
  EXPECT_EQ(LockState(h), 5);
  // The one call here that leads out of the lost state. It ends in state 0, the state of a new
  // drive.
  EXPECT_NE(ORSEL_ClearEncryptionInfo(h, 1, 0), 0);
  EXPECT_EQ(LockState(h), 0);
}

TEST_F(SetupAndAuthTest, LockedDriveRefusesConfiguration) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, kKey, 3, 0);
  std::array<uint8_t, 20> entry{};
  SetField<12, 8>(entry, 100);

  // Unlike RefusedCall it carries the expected error, because a locked drive does not answer every
  // call with the same one.
  struct Case {
    const char* operation;
    std::function<int32_t()> call;
    DriveError expected;
  };
  const std::vector<Case> cases = {
      {"SetAreaInfos", [&] { return ORSEL_SetAreaInfos(h, entry.data(), entry.size(), 0); },
       sense::kAccessNotAuthorized},
      {"SetEncryptionInfo", [&] { return ORSEL_SetEncryptionInfo(h, 0, 1, 0); }, sense::kAccessNotAuthorized},
      {"SetAuthInfo_L1", [&] { return ORSEL_SetAuthInfo_L1(h, kWrongKey.data(), 1, 0, 3, 0, 0, 0); },
       sense::kAccessNotAuthorized},
      {"ChangeAuthInfo_L1",
       [&] { return ORSEL_ChangeAuthInfo_L1(h, kWrongKey.data(), kKey.data(), 1, 0, 3, 0, 0, 0); },
       sense::kAuthenticationFailed},
      {"SetErasePeriod", [&] { return ORSEL_SetErasePeriod(h, 60); }, sense::kAccessNotAuthorized},
      {"SetIdleLockPeriod", [&] { return ORSEL_SetIdleLockPeriod(h, 60); }, sense::kAccessNotAuthorized},
      {"ResetAreaInfos", [&] { return ORSEL_ResetAreaInfos(h, 1, 0); }, sense::kSecurityError},
  };
  // Order matters little, as each call must leave the drive as it was; the checks after the loop
  // confirm this for the lock state, the failure count and the erase period.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(LastError(h), SenseRecord(c.expected));
  }
  EXPECT_EQ(LockState(h), 3);
  // The password change in the list gave the right current key and yet got an authentication
  // failure. That answer stems from the lock, so it must not use up an attempt.
  EXPECT_EQ(StoredState().failedAttempts, 0u);
  EXPECT_EQ(StoredState().erasePeriodSeconds, 0u);
  // Reading, the clock and logging out stay possible.
  const std::array<uint8_t, 7> clock = {0x07, 0xDD, 5, 1, 0, 3, 7};
  EXPECT_NE(ORSEL_SetCurrentTime(h, clock.data(), clock.size()), 0);
  EXPECT_NE(ORSEL_Logout(h), 0);
  // Logging out does not move a locked drive to state 2; that happens to an unlocked one.
  EXPECT_EQ(LockState(h), 3);
}

TEST_F(SetupAndAuthTest, SetupOutOfOrderIsACommandSequenceError) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  // Encryption needs a protected area, a key needs encryption, authentication
  // and the password change a key.
  EXPECT_EQ(ORSEL_SetEncryptionInfo(h, 0, 1, 0), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kCommandSequenceError));
  EXPECT_EQ(ORSEL_SetAuthInfo_L1(h, kKey.data(), 1, 0, 3, 0, 0, 0), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kCommandSequenceError));
  EXPECT_EQ(ORSEL_Authenticate(h, 0, kKey.data()), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kCommandSequenceError));
  // No key is stored to compare with, so even a wrong current key gives the sequence error and not
  // an authentication failure.
  EXPECT_EQ(ORSEL_ChangeAuthInfo_L1(h, kKey.data(), kWrongKey.data(), 1, 0, 3, 0, 0, 0), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kCommandSequenceError));
  EXPECT_EQ(LockState(h), 0);
}

TEST_F(SetupAndAuthTest, RepeatedSetupAfterAPartialOneSucceeds) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  // Leaves the drive in state 1, where a set-up may still be repeated; once locked or unlocked it
  // is refused. The second run replaces both the key and the limit of 3.
  ConfigureDrive(h, KeyFor("first try"), 3, 0, /*reconnect=*/false);
  ConfigureDrive(h, kKey, 4, 0);
  EXPECT_EQ(LockState(h), 3);
  EXPECT_NE(ORSEL_Authenticate(h, 0, kKey.data()), 0);
  EXPECT_EQ(StoredState().retryLimit, 4);
}

TEST_F(SetupAndAuthTest, RetryLimitOutsideOneToNinetyNineIsRefused) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  // 99 is the highest limit accepted, and 0 and 100 are the nearest values outside the range. The
  // key is still pending, so a set-up call is allowed and the limit is the only reason to refuse
  // it.
  ConfigureDrive(h, kKey, 99, 0, /*reconnect=*/false);
  for (uint32_t limit : {0u, 100u}) {
    EXPECT_EQ(ORSEL_SetAuthInfo_L1(h, kKey.data(), 1, 0, limit, 0, 0, 0), 0);
    EXPECT_EQ(LastError(h), SenseRecord(sense::kInvalidFieldInCdb));
  }
  EXPECT_EQ(StoredState().retryLimit, 99);

  // The password change sets the limit too, by the same rule.
  ASSERT_NE(ORSEL_Authenticate(h, 0, kKey.data()), 0);
  for (uint32_t limit : {0u, 100u}) {
    // The current key is right, so the limit alone is at fault. The call must neither store the
    // new key's limit nor count as a failed attempt.
    EXPECT_EQ(ORSEL_ChangeAuthInfo_L1(h, kWrongKey.data(), kKey.data(), 1, 0, limit, 0, 0, 0), 0);
    EXPECT_EQ(LastError(h), SenseRecord(sense::kInvalidFieldInCdb));
  }
  EXPECT_EQ(StoredState().retryLimit, 99);
  EXPECT_EQ(StoredState().failedAttempts, 0u);
}

TEST_F(SetupAndAuthTest, PasswordChangeNeedsTheUnlockedDriveAndTheCurrentKey) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  const Key newKey = KeyFor("new password");
  ConfigureAndUnlock(h, kKey, 5);

  EXPECT_EQ(ORSEL_ChangeAuthInfo_L1(h, newKey.data(), kWrongKey.data(), 1, 0, 7, 0, 0, 0), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kAuthenticationFailed));
  // The refused call carried a limit of 7. That 5 remains shows that nothing of a refused change
  // is stored.
  EXPECT_EQ(StoredState().retryLimit, 5);

  EXPECT_NE(ORSEL_ChangeAuthInfo_L1(h, newKey.data(), kKey.data(), 1, 0, 7, 0, 0, 0), 0);
  EXPECT_EQ(StoredState().retryLimit, 7);
  // The wrong key above had counted as one failure; a successful change clears it as a successful
  // authentication does.
  EXPECT_EQ(StoredState().failedAttempts, 0u);
  ORSEL_ReconnectDevice(h);
  // After the reconnect the old key is just another wrong key, with the ordinary failure and not
  // the security error.
  EXPECT_EQ(ORSEL_Authenticate(h, 0, kKey.data()), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kAuthenticationFailed));
  EXPECT_NE(ORSEL_Authenticate(h, 0, newKey.data()), 0);
}

TEST_F(SetupAndAuthTest, LogoutOfAnUnlockedDriveGivesStateTwo) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureAndUnlock(h, kKey);
  // Worked through for the low bits: unlocked is 4, binary 100. Clearing bits 0 and 2 gives 000,
  // and setting bit 1 gives 010, which is state 2.
  const uint8_t before = Status(h)[33];

  EXPECT_NE(ORSEL_Logout(h), 0);
  // As the programs assume: bits 0 and 2 cleared, bit 1 set, the rest kept.
  EXPECT_EQ(Status(h)[33], static_cast<uint8_t>((before & ~0x05) | 0x02));
  // State 2 does not take the level-1 key, not even the right one; the reconnect has to bring the
  // drive back to state 3 first.
  EXPECT_EQ(ORSEL_Authenticate(h, 0, kKey.data()), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kAccessNotAuthorized));
  ORSEL_ReconnectDevice(h);
  EXPECT_EQ(LockState(h), 3);
}

// Logout succeeds in every state but changes only an unlocked drive: a key
// not yet in force stays pending until the reconnect.
TEST_F(SetupAndAuthTest, LogoutChangesNothingButAnUnlockedDrive) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  EXPECT_NE(ORSEL_Logout(h), 0);
  EXPECT_EQ(Status(h)[33], 0x00);

  ConfigureDrive(h, kKey, 3, 0, /*reconnect=*/false);
  EXPECT_NE(ORSEL_Logout(h), 0);
  EXPECT_EQ(Status(h)[33], 0x01);
  // A pending key already authenticates, without a reconnect: the drive goes straight from state 1
  // to 4.
  EXPECT_NE(ORSEL_Authenticate(h, 0, kKey.data()), 0);
  EXPECT_EQ(LockState(h), 4);
}

// The right key opens every state that waits for the level-1 password or is
// open already: 1, 3, 4, and 6 and 7 as 3.
TEST_F(SetupAndAuthTest, RightKeyOpensEveryStateThatTakesTheLevelOnePassword) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, kKey, 3, 0);
  // States 0, 2 and 5 are missing because they refuse the key: without a key it is a sequence
  // error, state 2 is not authorized and a lost drive gives a security error.
  for (const auto state : {LockState::kKeyPending, LockState::kLocked, LockState::kUnlocked,
                           LockState::kOtherLocked6, LockState::kOtherLocked7}) {
    SCOPED_TRACE(static_cast<int>(state));
    // Forced anew in each round, since the authentication of the round before left the drive in
    // state 4.
    ChangeDrive([state](VirtualDrive& drive) { drive.ForceLockState(state); });
    EXPECT_NE(ORSEL_Authenticate(h, 0, kKey.data()), 0) << ::testing::PrintToString(LastError(h));
    EXPECT_EQ(LockState(h), 4);
  }
}

// A reconnect of a drive without a key leaves it open (0), whatever lock
// state it claimed; a drive with one locks.
TEST_F(SetupAndAuthTest, ReconnectOfADriveWithoutKeyGivesStateZero) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  // The drive was never configured, so these states contradict the missing key, and the reconnect
  // decides by the key. The lost state is not in the list, as it outlasts a reconnect.
  for (const auto state : {LockState::kKeyPending, LockState::kLevel2Locked, LockState::kLocked,
                           LockState::kUnlocked, LockState::kOtherLocked6, LockState::kOtherLocked7}) {
    SCOPED_TRACE(static_cast<int>(state));
    ChangeDrive([state](VirtualDrive& drive) { drive.ForceLockState(state); });
    EXPECT_NE(ORSEL_ReconnectDevice(h), 0);
    EXPECT_EQ(LockState(h), 0);
  }
}

TEST_F(SetupAndAuthTest, LevelTwoPasswordKeepsTheDriveInStateTwo) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, kKey, 3, 0);
  ChangeDrive([](VirtualDrive& drive) { drive.SetLevel2Password(true); });
  // 0x40 marks the level-2 password and the low bits still hold state 3: setting the password does
  // not change the current lock.
  EXPECT_EQ(Status(h)[33], 0x43);

  ORSEL_ReconnectDevice(h);
  // The reconnect applies it: 0x40 plus state 2 in place of 3, so the right level-1 key is no
  // longer enough.
  EXPECT_EQ(Status(h)[33], 0x42);
  EXPECT_EQ(ORSEL_Authenticate(h, 0, kKey.data()), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kAccessNotAuthorized));
}

}  // namespace
}  // namespace orsel::vdrive::testing
