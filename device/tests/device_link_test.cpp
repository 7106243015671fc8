/*
 * Runs the drive operations of a link against the scripted library and compares the recorded calls
 * with what the library should receive. A reply queued for an operation decides whether it
 * succeeds or fails; the recorded names then show whether an error record was read after it. The
 * tests share one link on a fixed handle, and the ones that go through several operations reset
 * the fake between them so that call 0 is the one under test.
 */
#include "device/device_link.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "orselctrl/testing/fake_orselctrl.h"

namespace orsel {
namespace {

using fake::Op;
using testing::ElementsAre;

constexpr ORSEL_HANDLE kHandle = 9;

// One repeated byte makes two keys in the same call distinguishable at every position.
AuthKey KeyFilledWith(uint8_t byte) {
  AuthKey key;
  for (std::size_t i = 0; i < AuthKey::kSize; ++i) key.data()[i] = byte;
  return key;
}

struct OperationCase {
  const char* name;
  Op op;
  // Takes the link as a parameter so that the same row can be run twice, once to succeed and once
  // to fail.
  std::function<Outcome(const DeviceLink&)> call;
  std::vector<uint32_t> args;  // as the library receives them
};

class DeviceLinkTest : public testing::Test {
 protected:
  fake::ScopedFake fake_;
  DeviceLink link_{kHandle};
};

// Each operation gets the handle and its fixed arguments; a failure brings
// the error record read right after it, a success reads none.
TEST_F(DeviceLinkTest, OperationsPassTheirArgumentsAndReadTheErrorOfAFailureAtOnce) {
  // The two numbers given by the caller, 7 and 99, must both arrive as the fourth argument. Keys
  // do not show up in these argument lists; KeysGoNewFirstThenCurrent looks at their bytes
  // instead.
  const OperationCase cases[] = {
      {"ResetAreaInfos",
       Op::kResetAreaInfos,
       [](const DeviceLink& l) { return l.ResetAreaInfos(); },
       {kHandle, 1, 0}},
      {"SetEncryptionInfo",
       Op::kSetEncryptionInfo,
       [](const DeviceLink& l) { return l.SetEncryptionInfo(); },
       {kHandle, 0, 1, 0}},
      {"ClearEncryptionInfo",
       Op::kClearEncryptionInfo,
       [](const DeviceLink& l) { return l.ClearEncryptionInfo(); },
       {kHandle, 1, 0}},
      {"SetAuthInfo_L1",
       Op::kSetAuthInfoL1,
       [](const DeviceLink& l) { return l.SetAuthInfoL1(KeyFilledWith(1), 7); },
       {kHandle, 1, 0, 7, 0, 0, 0}},
      {"ChangeAuthInfo_L1",
       Op::kChangeAuthInfoL1,
       [](const DeviceLink& l) { return l.ChangeAuthInfoL1(KeyFilledWith(1), KeyFilledWith(2), 99); },
       {kHandle, 1, 0, 99, 0, 0, 0}},
      {"Authenticate",
       Op::kAuthenticate,
       [](const DeviceLink& l) { return l.Authenticate(KeyFilledWith(1)); },
       {kHandle, 0}},
      {"Logout", Op::kLogout, [](const DeviceLink& l) { return l.Logout(); }, {kHandle}},
      {"SetErasePeriod",
       Op::kSetErasePeriod,
       [](const DeviceLink& l) { return l.SetErasePeriod(86400); },
       {kHandle, 86400}},
      {"SetIdleLockPeriod",
       Op::kSetIdleLockPeriod,
       [](const DeviceLink& l) { return l.SetIdleLockPeriod(0); },
       {kHandle, 0}},
      {"SetCurrentTime",
       Op::kSetCurrentTime,
       [](const DeviceLink& l) { return l.SetCurrentTime(ClockRecord::FromTime(0).value()); },
       {kHandle, 7}},
  };
  // One record for every row: what matters is that it comes back unchanged in the outcome,
  // whichever operation failed.
  const ErrorInfo refusal = ErrorInfo::FromSense(0x05, 0x74, 0x40);
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    // Nothing is queued for this first run, so it relies on the fake answering with success by
    // default.
    EXPECT_TRUE(c.call(link_));
    // Stops the test here when the count is wrong, since the checks below index the first call.
    ASSERT_THAT(fake::Calls(), testing::SizeIs(1)) << "no error record after a success";
    EXPECT_EQ(fake::Calls()[0].name, std::string("ORSEL_") + c.name);
    EXPECT_EQ(fake::Calls()[0].args, c.args);

    // Drops the call of the successful run, so that the failing call is number 0 and the error
    // read number 1.
    fake::Reset();
    fake::Queue(c.op, fake::Fail(refusal));
    const Outcome failed = c.call(link_);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Error(), refusal);
    // The exact list also fixes the order: the error read follows the failure with no other
    // library call between them.
    EXPECT_THAT(fake::CallNames(), ElementsAre(std::string("ORSEL_") + c.name, "ORSEL_GetErrorInfo"));
    EXPECT_THAT(fake::Calls()[1].args, ElementsAre(kHandle));
  }
}

TEST_F(DeviceLinkTest, KeysGoNewFirstThenCurrent) {
  (void)link_.ChangeAuthInfoL1(KeyFilledWith(0x11), KeyFilledWith(0x22), 3);
  // The count is asserted first because both inputs are indexed below.
  ASSERT_EQ(fake::Calls().at(0).inputs.size(), 2u);
  // Both keys are 32 bytes long, so swapping them would leave every length and argument right.
  // Only the fills tell them apart: 0x11, the first parameter, goes out first.
  EXPECT_EQ(fake::Calls()[0].inputs[0], std::vector<uint8_t>(32, 0x11));
  EXPECT_EQ(fake::Calls()[0].inputs[1], std::vector<uint8_t>(32, 0x22));
}

TEST_F(DeviceLinkTest, ReadsFillTheirRecordOrBringTheError) {
  TimeStatus time;
  // The 300 set here reaches the result only through the buffer the library fills, so reading it
  // back proves that the filled record is the one returned.
  time.SetErasePeriodSeconds(300);
  fake::Queue(Op::kGetTimeStatus, fake::Succeed(time));
  const Result<TimeStatus> read = link_.ReadTimeStatus();
  // The result is dereferenced below, which needs a value in it.
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ErasePeriodSeconds(), 300u);
  EXPECT_THAT(fake::Calls().at(0).args, ElementsAre(kHandle, 28u, 0u));

  fake::Reset();
  // Queues a failure for a read: the result must then hold the error in place of a table, and the
  // record is fetched just as after a failed write.
  fake::Queue(Op::kGetAreaInfos, fake::Fail(ErrorInfo::FromCode(31)));
  const Result<AreaTable> table = link_.ReadAreaTable();
  EXPECT_FALSE(table);
  EXPECT_EQ(table.Error(), ErrorInfo::FromCode(31));
  EXPECT_THAT(fake::CallNames(), ElementsAre("ORSEL_GetAreaInfos", "ORSEL_GetErrorInfo"));
  EXPECT_THAT(fake::Calls().at(0).args, ElementsAre(kHandle, 512u));

  fake::Reset();
  DeviceStatus status;
  // The low three bits of the lock byte give the state, so 4 reads back as kUnlocked.
  status.SetLockByte(4);
  fake::Queue(Op::kGetDeviceStatus, fake::Succeed(status));
  const Result<DeviceStatus> readStatus = link_.ReadDeviceStatus();
  ASSERT_TRUE(readStatus);
  EXPECT_EQ(readStatus->LockState(), LockState::kUnlocked);
  EXPECT_THAT(fake::Calls().at(0).args, ElementsAre(kHandle, 36u));
}

// The once-a-second clock reads and the reconnection fail without a report,
// so no error record is read for them.
TEST_F(DeviceLinkTest, QuietReadAndReconnectionReadNoErrorRecord) {
  // Both calls are made to fail on purpose. After a success no error record would be read anyway,
  // and its absence from the list would prove nothing.
  fake::Queue(Op::kGetTimeStatus, fake::Fail(ErrorInfo::FromCode(5)));
  EXPECT_FALSE(link_.ReadTimeStatusQuietly().has_value());
  fake::Queue(Op::kReconnectDevice, fake::Fail(ErrorInfo::FromCode(5)));
  link_.ReconnectDevice();
  EXPECT_THAT(fake::CallNames(), ElementsAre("ORSEL_GetTimeStatus", "ORSEL_ReconnectDevice"));
  EXPECT_THAT(fake::Calls()[0].args, ElementsAre(kHandle, 28u, 0u));
}

TEST_F(DeviceLinkTest, AreaEntriesAreSentAsTheEntryCountAnnounces) {
  AreaTable table;
  table.SetTotalSectors(7864320);
  // Fills in the entries that are sent; the length expected below follows from how many there are.
  table.WritePlannedLayout();
  EXPECT_TRUE(link_.SetAreaInfos(table));
  const fake::Call& call = fake::Calls().at(0);
  EXPECT_THAT(call.args, ElementsAre(kHandle, 40u, 0u));
  ASSERT_EQ(call.inputs.size(), 1u);
  // The transfer starts at byte 12 of the table and ends before byte 52: 52 - 12 = 40, the length
  // passed as the second argument. The 12 bytes in front of the entries are not sent.
  EXPECT_EQ(call.inputs[0], std::vector<uint8_t>(table.data() + 12, table.data() + 52));
}

// A second read describes the same failure: the reports that read the
// record again rely on it.
TEST_F(DeviceLinkTest, ErrorRecordCanBeReadAgain) {
  fake::Queue(Op::kLogout, fake::Fail(ErrorInfo::FromCode(31)));
  // Logout has already read the record once to fill this outcome, so the explicit read below is
  // the second one for a single failure.
  const Outcome failed = link_.Logout();
  EXPECT_EQ(link_.ReadErrorInfo(), failed.Error());
  EXPECT_THAT(fake::CallNames(), ElementsAre("ORSEL_Logout", "ORSEL_GetErrorInfo", "ORSEL_GetErrorInfo"));
}

}  // namespace
}  // namespace orsel
