/*
 * Follows the discovery of a drive through its steps: the search gives a count, the handle is
 * fetched, then the status is read, and a failed status read is followed by the error record. Each
 * step runs only if the one before it succeeded, so the tests script one reply and compare the
 * list of calls to see where discovery stopped. Without an index exactly one drive must be
 * present; with an index that drive of the listing is taken. The last tests cover the messages and
 * notices that the outcomes turn into.
 */
#include "device/drive_discovery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/error_info.h"
#include "orselctrl/testing/fake_orselctrl.h"

namespace orsel {
namespace {

using fake::Op;
using testing::ElementsAre;

constexpr const char* kSearch = "ORSEL_SearchDevices";
// The name of a library call here, not a handle value; the handles in these tests are plain
// numbers such as 7 and 9.
constexpr const char* kHandle = "ORSEL_GetDeviceHandle";
constexpr const char* kStatus = "ORSEL_GetDeviceStatus";

struct SearchCase {
  uint32_t deviceCount;
  DiscoveryOutcome outcome;
};

class DiscoverySearchTest : public testing::TestWithParam<SearchCase> {
 protected:
  fake::ScopedFake fake_;
};

// The handle stays 0 in these results because none was ever asked for.
TEST_P(DiscoverySearchTest, AnythingButOneDriveStopsAfterTheSearch) {
  fake::Queue(Op::kSearchDevices, fake::Returns(GetParam().deviceCount));
  const DiscoveryResult result = DiscoverDrive();
  EXPECT_EQ(result.outcome, GetParam().outcome);
  EXPECT_EQ(result.handle, 0u);
  EXPECT_THAT(fake::CallNames(), ElementsAre(kSearch));
}

// The count is unsigned. Read as signed, 0x80000000 and 0xFFFFFFFF would be negative and could
// pass for no drive, yet they must count as more than one.
INSTANTIATE_TEST_SUITE_P(Counts, DiscoverySearchTest,
                         testing::Values(SearchCase{0, DiscoveryOutcome::kNoDrive},
                                         SearchCase{2, DiscoveryOutcome::kMoreThanOneDrive},
                                         SearchCase{0x80000000, DiscoveryOutcome::kMoreThanOneDrive},
                                         SearchCase{0xFFFFFFFF, DiscoveryOutcome::kMoreThanOneDrive}));

class DiscoveryTest : public testing::Test {
 protected:
  fake::ScopedFake fake_;
};

TEST_F(DiscoveryTest, NoHandleMeansNoStatusRead) {
  // A handle of 0 means failure. No count is queued, so the test relies on the fake's search
  // finding one drive by default; otherwise the handle would not be requested.
  fake::Queue(Op::kGetDeviceHandle, fake::Returns(0));
  const DiscoveryResult result = DiscoverDrive();
  EXPECT_EQ(result.outcome, DiscoveryOutcome::kNoHandle);
  EXPECT_THAT(fake::CallNames(), ElementsAre(kSearch, kHandle));
  // Without a chosen index the handle is asked for index 0, the only drive there is.
  EXPECT_THAT(fake::CallsTo(Op::kGetDeviceHandle).at(0).args, ElementsAre(0u));
}

// The error record is read at once, on the handle just obtained.
TEST_F(DiscoveryTest, FailedStatusReadKeepsTheHandleAndItsErrorRecord) {
  fake::Queue(Op::kGetDeviceHandle, fake::Returns(7));
  fake::Queue(Op::kGetDeviceStatus, fake::Fail(ErrorInfo::FromCode(5)));
  const DiscoveryResult result = DiscoverDrive();
  EXPECT_EQ(result.outcome, DiscoveryOutcome::kStatusReadFailed);
  // The handle survives the failed status read, unlike in the outcomes that stop earlier, where it
  // is 0.
  EXPECT_EQ(result.handle, 7u);
  EXPECT_EQ(result.error, ErrorInfo::FromCode(5));
  EXPECT_THAT(fake::CallNames(), ElementsAre(kSearch, kHandle, kStatus, "ORSEL_GetErrorInfo"));
  EXPECT_THAT(fake::CallsTo(Op::kGetErrorInfo).at(0).args, ElementsAre(7u));
}

TEST_F(DiscoveryTest, OneDriveWithAHandleAndAStatusIsFound) {
  DeviceStatus status;
  // 0x43 is 0100 0011: the low three bits give state 3, kLocked, and bit 6 is the level 2 password
  // flag.
  status.SetLockByte(0x43);
  fake::Queue(Op::kGetDeviceHandle, fake::Returns(7));
  fake::Queue(Op::kGetDeviceStatus, fake::Succeed(status));
  const DiscoveryResult result = DiscoverDrive();
  EXPECT_EQ(result.outcome, DiscoveryOutcome::kFound);
  EXPECT_EQ(result.handle, 7u);
  EXPECT_EQ(result.status.LockState(), LockState::kLocked);
  EXPECT_TRUE(result.status.Level2PasswordSet());
  EXPECT_THAT(fake::CallNames(), ElementsAre(kSearch, kHandle, kStatus));
  EXPECT_THAT(fake::CallsTo(Op::kGetDeviceStatus).at(0).args, ElementsAre(7u, 36u));
}

// A chosen index skips the one-drive rule: it asks for that drive's handle
// whatever the count, and names a drive only below the count.
TEST_F(DiscoveryTest, ChosenIndexPicksThatDriveOfTheListing) {
  struct Case {
    uint32_t count;
    uint32_t index;
    DiscoveryOutcome outcome;
    std::vector<std::string> calls;
  };
  // Indexes start at 0 and are compared unsigned with the count: of 2 drives, 1 is the last and 2
  // is refused. The index 0xFFFFFFFE is below 0xFFFFFFFF and is accepted, while 0xFFFFFFFF with 3
  // drives is refused; as a signed -1 it would have slipped under the count.
  const Case cases[] = {
      {2, 1, DiscoveryOutcome::kFound, {kSearch, kHandle, kStatus}},
      {2, 0, DiscoveryOutcome::kFound, {kSearch, kHandle, kStatus}},
      {1, 0, DiscoveryOutcome::kFound, {kSearch, kHandle, kStatus}},
      {0xFFFFFFFF, 0xFFFFFFFE, DiscoveryOutcome::kFound, {kSearch, kHandle, kStatus}},
      {2, 2, DiscoveryOutcome::kNoSuchDrive, {kSearch}},
      {0, 0, DiscoveryOutcome::kNoSuchDrive, {kSearch}},
      {3, 0xFFFFFFFF, DiscoveryOutcome::kNoSuchDrive, {kSearch}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << " index " << c.index);
    fake::Reset();
    fake::Queue(Op::kSearchDevices, fake::Returns(c.count));
    // Queued for the refused rows as well, where the expected calls end at the search and the
    // handle is not requested.
    fake::Queue(Op::kGetDeviceHandle, fake::Returns(9));
    const DiscoveryResult result = DiscoverDrive(c.index);
    EXPECT_EQ(result.outcome, c.outcome);
    // The index comes back even when it is refused, since DiscoveryNotice puts it after the
    // missing drive's text.
    EXPECT_EQ(result.index, c.index);
    EXPECT_EQ(fake::CallNames(), c.calls);
    // In the refused rows neither call was made, so there is no first call to look at.
    if (c.outcome == DiscoveryOutcome::kFound) {
      EXPECT_THAT(fake::CallsTo(Op::kGetDeviceHandle).at(0).args, ElementsAre(c.index));
      EXPECT_THAT(fake::CallsTo(Op::kGetDeviceStatus).at(0).args, ElementsAre(9u, 36u));
      EXPECT_EQ(result.handle, 9u);
    }
  }
}

TEST(DiscoveryMessageTest, EachFailureBeforeTheStatusReadHasItsText) {
  EXPECT_STREQ(DiscoveryMessage(DiscoveryOutcome::kNoDrive).AsWritten(), "Orselドライブが見つかりません。");
  EXPECT_STREQ(DiscoveryMessage(DiscoveryOutcome::kMoreThanOneDrive).AsWritten(),
               "Orselドライブを１台のみ接続して下さい。");
  EXPECT_STREQ(DiscoveryMessage(DiscoveryOutcome::kNoHandle).AsWritten(),
               "Orselのデバイスハンドルが取得できませんでした。");
  EXPECT_STREQ(DiscoveryMessage(DiscoveryOutcome::kNoSuchDrive).AsWritten(),
               "その番号のドライブはありません");
  EXPECT_STREQ(DiscoveryMessage(DiscoveryOutcome::kFound).AsWritten(), "");
  // Empty although this is a failure: its text depends on the error record, which this function
  // does not receive. DiscoveryNotice supplies it.
  EXPECT_STREQ(DiscoveryMessage(DiscoveryOutcome::kStatusReadFailed).AsWritten(), "");
}

// The notice each outcome is told with: a warning with its text (the number
// asked for after the missing drive's), the device error box's text for a
// status that could not be read, nothing once the drive is found.
TEST(DiscoveryMessageTest, EachOutcomesNotice) {
  // Every row gets this same error and the index 5, so the expected texts also show that the other
  // outcomes ignore both.
  const ErrorInfo sense = ErrorInfo::FromSense(0x05, 0x74, 0x40);
  const struct Case {
    DiscoveryOutcome outcome;
    std::optional<Notice> notice;
  } cases[] = {
      {DiscoveryOutcome::kFound, std::nullopt},
      {DiscoveryOutcome::kNoDrive, Notice{"Orselドライブが見つかりません。", NoticeKind::kWarning}},
      {DiscoveryOutcome::kMoreThanOneDrive,
       Notice{"Orselドライブを１台のみ接続して下さい。", NoticeKind::kWarning}},
      {DiscoveryOutcome::kNoHandle,
       Notice{"Orselのデバイスハンドルが取得できませんでした。", NoticeKind::kWarning}},
      {DiscoveryOutcome::kNoSuchDrive, Notice{"その番号のドライブはありません: 5", NoticeKind::kWarning}},
      {DiscoveryOutcome::kStatusReadFailed,
       Notice{"SCSIコマンドのエラーが発生しました。\n\nSENSE: 05-74-40", NoticeKind::kError}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    const std::optional<Notice> notice =
        DiscoveryNotice({.outcome = c.outcome, .handle = 0, .status = {}, .error = sense, .index = 5});
    EXPECT_EQ(notice.has_value(), c.notice.has_value());
    // A mismatch in presence is already reported by the check above; this keeps an empty notice
    // from being dereferenced.
    if (notice && c.notice) {
      EXPECT_EQ(notice->text, c.notice->text);
      EXPECT_EQ(notice->kind, c.notice->kind);
    }
  }
}

}  // namespace
}  // namespace orsel
