/*
 * Checks the fake through the same C functions that code under test would call, then through its
 * inspection functions. The cases cover default and queued replies, how records are fitted to the
 * caller's buffer, how long an error lasts, what is recorded of each call, and what Reset clears.
 * Buffers are prefilled with 0xAA where a test has to tell untouched bytes from written zeros.
 */
#include "orselctrl/testing/fake_orselctrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "orselctrl.h"

namespace orsel::fake {
namespace {

using testing::Each;
using testing::ElementsAre;

// GoogleTest builds a new fixture object for each test, so the member resets the shared state
// before and after every one.
class FakeOrselCtrlTest : public testing::Test {
 protected:
  ScopedFake fake_;
};

// Nothing is scripted here. The buffer is 4 bytes longer than the size passed, and those last
// bytes show that writing stops at byte 36.
TEST_F(FakeOrselCtrlTest, DefaultsFindOneDriveWithHandle1AndZeroedRecords) {
  EXPECT_EQ(ORSEL_SearchDevices(), 1u);
  EXPECT_EQ(ORSEL_GetDeviceHandle(0), 1u);
  std::array<uint8_t, 40> buffer;
  buffer.fill(0xAA);
  EXPECT_NE(ORSEL_GetDeviceStatus(1, buffer.data(), 36), 0);
  EXPECT_THAT(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 36), Each(0));
  EXPECT_THAT(std::vector<uint8_t>(buffer.begin() + 36, buffer.end()), Each(0xAA));  // only `size` bytes
  EXPECT_NE(ORSEL_Logout(1), 0);
}

// The third search finds the queue empty and gets the built-in count of 1, until SetDefault
// changes it to 3.
TEST_F(FakeOrselCtrlTest, QueuedRepliesComeFirstInOrderThenTheDefault) {
  Queue(Op::kSearchDevices, Returns(0));
  Queue(Op::kSearchDevices, Returns(2));
  EXPECT_EQ(UnusedReplyCount(), 2u);
  EXPECT_EQ(ORSEL_SearchDevices(), 0u);
  EXPECT_EQ(ORSEL_SearchDevices(), 2u);
  EXPECT_EQ(ORSEL_SearchDevices(), 1u);
  EXPECT_EQ(UnusedReplyCount(), 0u);

  SetDefault(Op::kSearchDevices, Returns(3));
  EXPECT_EQ(ORSEL_SearchDevices(), 3u);
}

// One record is shorter than the 28 bytes asked for and one is longer. Byte 28 lies just past that
// size and must keep its fill in both cases.
TEST_F(FakeOrselCtrlTest, SucceedCopiesTheRecordPaddedOrCutToTheCallersSize) {
  Queue(Op::kGetTimeStatus, Succeed(std::vector<uint8_t>{1, 2, 3}));
  Queue(Op::kGetTimeStatus, Succeed(std::vector<uint8_t>(40, 9)));
  std::array<uint8_t, 30> buffer;
  buffer.fill(0xAA);
  EXPECT_NE(ORSEL_GetTimeStatus(1, buffer.data(), 28, 0), 0);
  EXPECT_THAT(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 4), ElementsAre(1, 2, 3, 0));
  EXPECT_EQ(buffer[28], 0xAA);
  EXPECT_NE(ORSEL_GetTimeStatus(1, buffer.data(), 28, 0), 0);
  EXPECT_THAT(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 28), Each(9));
  EXPECT_EQ(buffer[28], 0xAA);
}

// The two errors use different halves of the record, a sense triple and an error number, so one
// cannot pass for the other.
TEST_F(FakeOrselCtrlTest, FailLeavesTheBufferAndSetsTheErrorUntilAnotherFailure) {
  const ErrorRecord first = ErrorRecord::FromSense(0x05, 0x74, 0x00);
  const ErrorRecord second = ErrorRecord::FromCode(31);
  Queue(Op::kResetAreaInfos, Fail(first));
  Queue(Op::kLogout, Fail(second));

  std::array<uint8_t, 8> error{};
  // Asking before any call has used a failing reply shows that merely queueing one does not set
  // the error.
  ORSEL_GetErrorInfo(1, error.data());
  EXPECT_EQ(error, ErrorRecord().Bytes());  // nothing failed yet

  EXPECT_EQ(ORSEL_ResetAreaInfos(1, 1, 0), 0);
  ORSEL_GetErrorInfo(1, error.data());
  EXPECT_EQ(error, first.Bytes());

  std::array<uint8_t, 36> status;
  status.fill(0xAA);
  EXPECT_NE(ORSEL_GetDeviceStatus(1, status.data(), 36), 0);  // a success keeps the error
  // Cleared so that the next comparison proves the record was written again and is not left from
  // the previous query.
  error.fill(0);
  ORSEL_GetErrorInfo(1, error.data());
  EXPECT_EQ(error, first.Bytes());

  EXPECT_EQ(ORSEL_Logout(1), 0);
  ORSEL_GetErrorInfo(1, error.data());
  EXPECT_EQ(error, second.Bytes());
}

TEST_F(FakeOrselCtrlTest, FailingReadLeavesItsRecordUntouched) {
  Queue(Op::kGetAreaInfos, Fail(ErrorRecord::FromCode(5)));
  std::array<uint8_t, 512> table;
  table.fill(0xAA);
  EXPECT_EQ(ORSEL_GetAreaInfos(1, table.data(), 512), 0);
  EXPECT_THAT(table, Each(0xAA));
}

// The failure sets an error that would normally be copied out, so the unchanged fill shows that
// the reply held back the write.
TEST_F(FakeOrselCtrlTest, ErrorInfoCanBeScriptedToLeaveItsRecordUntouched) {
  Queue(Op::kLogout, Fail(ErrorRecord::FromCode(5)));
  Queue(Op::kGetErrorInfo, LeaveBufferUntouched());
  ORSEL_Logout(1);
  std::array<uint8_t, 8> error;
  error.fill(0xAA);
  ORSEL_GetErrorInfo(1, error.data());
  EXPECT_THAT(error, Each(0xAA));
}

// The arguments have distinct values where order matters, so a swapped key or a shifted integer
// would show up.
TEST_F(FakeOrselCtrlTest, RecordsNamesIntegerArgumentsAndInputBytes) {
  std::array<uint8_t, 32> newKey;
  std::array<uint8_t, 32> currentKey;
  newKey.fill(0x11);
  currentKey.fill(0x22);
  const uint8_t clock[7] = {0x07, 0xDD, 5, 1, 0, 3, 7};
  std::array<uint8_t, 512> table{};
  // These mark the first and last of the 40 bytes passed from offset 12, since 12 + 40 - 1 = 51.
  // Finding both in the recorded input shows that the copy has the right start and length.
  table[12] = 0x40;
  table[51] = 0x99;

  ORSEL_ChangeAuthInfo_L1(4, newKey.data(), currentKey.data(), 1, 0, 3, 0, 0, 0);
  ORSEL_SetCurrentTime(4, clock, 7);
  ORSEL_SetAreaInfos(4, table.data() + 12, 40, 0);
  ORSEL_Authenticate(4, 0, newKey.data());
  // Reuses the table as the error buffer. The area entries were copied during their own call, so
  // overwriting its first 8 bytes does not affect them.
  ORSEL_GetErrorInfo(4, table.data());

  EXPECT_THAT(CallNames(), ElementsAre("ORSEL_ChangeAuthInfo_L1", "ORSEL_SetCurrentTime",
                                       "ORSEL_SetAreaInfos", "ORSEL_Authenticate", "ORSEL_GetErrorInfo"));
  const std::vector<Call>& calls = Calls();
  EXPECT_THAT(calls[0].args, ElementsAre(4, 1, 0, 3, 0, 0, 0));
  ASSERT_EQ(calls[0].inputs.size(), 2u);
  EXPECT_EQ(calls[0].inputs[0], std::vector<uint8_t>(32, 0x11));  // the new key first
  EXPECT_EQ(calls[0].inputs[1], std::vector<uint8_t>(32, 0x22));
  EXPECT_THAT(calls[1].args, ElementsAre(4, 7));
  EXPECT_THAT(calls[1].inputs, ElementsAre(std::vector<uint8_t>(clock, clock + 7)));
  EXPECT_THAT(calls[2].args, ElementsAre(4, 40, 0));
  ASSERT_EQ(calls[2].inputs.at(0).size(), 40u);
  EXPECT_EQ(calls[2].inputs[0].front(), 0x40);
  EXPECT_EQ(calls[2].inputs[0].back(), 0x99);
  EXPECT_THAT(calls[3].args, ElementsAre(4, 0));
  EXPECT_THAT(calls[4].args, ElementsAre(4));
  EXPECT_EQ(CallsTo(Op::kAuthenticate).size(), 1u);
  EXPECT_EQ(CallsTo(Op::kAuthenticate)[0].inputs.at(0), std::vector<uint8_t>(32, 0x11));
}

// Callers may wipe a key right after the call, so the record has to hold its own bytes and not the
// pointer.
TEST_F(FakeOrselCtrlTest, InputsAreCopiedAtTheTimeOfTheCall) {
  std::array<uint8_t, 32> key;
  key.fill(0x33);
  ORSEL_SetAuthInfo_L1(1, key.data(), 1, 0, 99, 0, 0, 0);
  key.fill(0);  // as a wiped key would be
  EXPECT_EQ(Calls().at(0).inputs.at(0), std::vector<uint8_t>(32, 0x33));
  EXPECT_THAT(Calls().at(0).args, ElementsAre(1, 1, 0, 99, 0, 0, 0));
}

// Leaves one of each behind before resetting: a recorded call, an active error, an unused reply
// and a changed default.
TEST_F(FakeOrselCtrlTest, ResetForgetsCallsScriptsErrorsAndDefaults) {
  Queue(Op::kLogout, Fail(ErrorRecord::FromCode(5)));
  ORSEL_Logout(1);
  // Stays in the queue, so the logout after Reset would fail if the queue had survived.
  Queue(Op::kLogout, Fail(ErrorRecord::FromCode(6)));
  SetDefault(Op::kSearchDevices, Returns(0));

  Reset();
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(UnusedReplyCount(), 0u);
  EXPECT_NE(ORSEL_Logout(1), 0);
  EXPECT_EQ(ORSEL_SearchDevices(), 1u);
  std::array<uint8_t, 8> error;
  error.fill(0xAA);
  ORSEL_GetErrorInfo(1, error.data());
  EXPECT_EQ(error, ErrorRecord().Bytes());
}

}  // namespace
}  // namespace orsel::fake
