// The error record: what it describes and when, buffer sizes and the fixed
// arguments of each operation.
#include <cstring>
#include <functional>
#include <vector>

#include "vdrive_fixture.h"

namespace orsel::vdrive::testing {
namespace {

using ErrorRecordTest = VirtualDriveTest;

TEST_F(ErrorRecordTest, BlankBeforeTheFirstFailure) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  std::array<uint8_t, 8> record;
  // The filler is nonzero, so the zeros found below must have been written by the call.
  record.fill(0xEE);
  EXPECT_NE(ORSEL_GetErrorInfo(h, record.data()), 0);
  // Seven bytes carry the record: four for the error number and three for the sense values. The
  // eighth is not checked.
  EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 7), std::vector<uint8_t>(7, 0));
}

TEST_F(ErrorRecordTest, DescribesTheMostRecentFailureUntilTheNextOne) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  // The count of 1 makes only the first logout fail, so the later one can serve as a successful
  // call. The four bytes of the number all differ, so a wrong byte order would show.
  ChangeDrive(
      [](VirtualDrive& drive) { drive.ScriptFailure(Operation::kLogout, 1, DriveError::Errno(0x01020304)); });

  EXPECT_EQ(ORSEL_Logout(h), 0);
  std::array<uint8_t, 8> bytes{};
  ORSEL_GetErrorInfo(h, bytes.data());
  // The error number is in host byte order.
  const uint32_t code = 0x01020304;
  EXPECT_EQ(std::memcmp(bytes.data(), &code, 4), 0);

  // Read twice, and after successful calls, it still describes the failure.
  EXPECT_EQ(LastError(h), ErrnoRecord(0x01020304));
  Status(h);
  EXPECT_NE(ORSEL_Logout(h), 0);
  EXPECT_EQ(LastError(h), ErrnoRecord(0x01020304));

  // A login on a drive with no password set is refused, and this second failure replaces the first
  // record.
  EXPECT_EQ(ORSEL_Authenticate(h, 0, KeyFor("x").data()), 0);
  EXPECT_EQ(LastError(h), SenseRecord(sense::kCommandSequenceError));
}

TEST_F(ErrorRecordTest, KeptPerDrive) {
  CreateDrive("a");
  CreateDrive("b");
  // The search must come first, since the handles are then fetched by index from its listing.
  ASSERT_EQ(ORSEL_SearchDevices(), 2u);
  const ORSEL_HANDLE a = ORSEL_GetDeviceHandle(0);
  const ORSEL_HANDLE b = ORSEL_GetDeviceHandle(1);
  EXPECT_EQ(ORSEL_Authenticate(a, 0, KeyFor("x").data()), 0);
  EXPECT_EQ(LastError(a), SenseRecord(sense::kCommandSequenceError));
  EXPECT_EQ(LastError(b), ErrorRecord{});
  // The drive's handle, asked for again, is the same one with the same record.
  EXPECT_EQ(LastError(ORSEL_GetDeviceHandle(0)), SenseRecord(sense::kCommandSequenceError));
}

TEST_F(ErrorRecordTest, ScriptedFailuresGiveTheirErrorThenStop) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ChangeDrive([](VirtualDrive& drive) {
    // Two failures are scripted, so the third call succeeds. A sense failure leaves the error
    // number in the record at 0.
    drive.ScriptFailure(Operation::kGetDeviceStatus, 2, DriveError::Sense(0x02, 0x04, 0x01));
  });
  StatusBytes status{};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ORSEL_GetDeviceStatus(h, status.data(), status.size()), 0);
    EXPECT_EQ(LastError(h), (ErrorRecord{0, 0x02, 0x04, 0x01}));
  }
  EXPECT_NE(ORSEL_GetDeviceStatus(h, status.data(), status.size()), 0);
  // A used-up script is removed from the stored drive and does not stay there with a count of 0.
  EXPECT_TRUE(StoredState().scriptedFailures.empty());
}

TEST_F(ErrorRecordTest, ShortOrMissingBuffersAreRefusedUntouched) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  // The buffer is larger than the largest record, 512 bytes, and filled with a pattern, so even a
  // partial write by a refused call would show.
  std::vector<uint8_t> buffer(600, 0xAB);
  struct Case {
    const char* call;
    std::function<int32_t()> run;
  };
  // The sizes are each one byte below what the call needs: 36 for the status, 512 for the area
  // table, 28 for the time status and 7 for the clock. The null cases pass otherwise usable
  // arguments, so the pointer alone causes the refusal.
  const std::vector<Case> cases = {
      {"status 35", [&] { return ORSEL_GetDeviceStatus(h, buffer.data(), 35); }},
      {"status null", [&] { return ORSEL_GetDeviceStatus(h, nullptr, 36); }},
      {"area table 511", [&] { return ORSEL_GetAreaInfos(h, buffer.data(), 511); }},
      {"time status 27", [&] { return ORSEL_GetTimeStatus(h, buffer.data(), 27, 0); }},
      {"clock 6", [&] { return ORSEL_SetCurrentTime(h, buffer.data(), 6); }},
      {"areas null", [&] { return ORSEL_SetAreaInfos(h, nullptr, 20, 0); }},
      {"key null", [&] { return ORSEL_Authenticate(h, 0, nullptr); }},
      {"new key null", [&] { return ORSEL_ChangeAuthInfo_L1(h, nullptr, buffer.data(), 1, 0, 3, 0, 0, 0); }},
      {"set key null", [&] { return ORSEL_SetAuthInfo_L1(h, nullptr, 1, 0, 3, 0, 0, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.run(), 0);
    EXPECT_EQ(LastError(h), ErrnoRecord(EINVAL));
    EXPECT_EQ(buffer, std::vector<uint8_t>(600, 0xAB));
  }
  // With nowhere to put the record, the call can report this failure only by its return value.
  EXPECT_EQ(ORSEL_GetErrorInfo(h, nullptr), 0);
}

TEST_F(ErrorRecordTest, RecordsFillExactlyTheirSize) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  // Larger buffers keep what lies beyond the record.
  std::vector<uint8_t> buffer(600, 0xAB);
  ASSERT_NE(ORSEL_GetDeviceStatus(h, buffer.data(), 600), 0);
  // Byte 35 is the last of the 36-byte status and must be overwritten, while byte 36 must keep the
  // pattern. The other records are checked at their first byte beyond, 28 and 512.
  EXPECT_EQ(buffer[35], 0x00);
  EXPECT_EQ(buffer[36], 0xAB);
  // Refilling removes what the previous call wrote, so each check sees the work of one call only.
  buffer.assign(600, 0xAB);
  ASSERT_NE(ORSEL_GetTimeStatus(h, buffer.data(), 600, 0), 0);
  EXPECT_EQ(buffer[28], 0xAB);
  buffer.assign(600, 0xAB);
  ASSERT_NE(ORSEL_GetAreaInfos(h, buffer.data(), 600), 0);
  EXPECT_EQ(buffer[512], 0xAB);
}

TEST_F(ErrorRecordTest, UnexpectedFixedArgumentsAreAnInvalidField) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  const Key key = KeyFor("x");
  TimeStatusBytes time{};
  // Each call has a value out of place in an argument that is fixed, such as 1 instead of 0 at the
  // end of GetTimeStatus.
  const std::vector<std::pair<const char*, std::function<int32_t()>>> cases = {
      {"GetTimeStatus", [&] { return ORSEL_GetTimeStatus(h, time.data(), time.size(), 1); }},
      {"ResetAreaInfos", [&] { return ORSEL_ResetAreaInfos(h, 0, 0); }},
      {"SetEncryptionInfo", [&] { return ORSEL_SetEncryptionInfo(h, 1, 0, 0); }},
      {"ClearEncryptionInfo", [&] { return ORSEL_ClearEncryptionInfo(h, 1, 1); }},
      {"SetAuthInfo_L1", [&] { return ORSEL_SetAuthInfo_L1(h, key.data(), 0, 0, 3, 0, 0, 0); }},
      {"Authenticate", [&] { return ORSEL_Authenticate(h, 1, key.data()); }},
  };
  for (const auto& [name, call] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call(), 0);
    // The refusal is a sense error from the drive, unlike the EINVAL for bad buffers. This drive
    // has no password, so a well-formed login would give a command sequence error: the argument is
    // checked before the drive's state.
    EXPECT_EQ(LastError(h), SenseRecord(sense::kInvalidFieldInCdb));
  }
}

}  // namespace
}  // namespace orsel::vdrive::testing
