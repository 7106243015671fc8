#include "device/drive_discovery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/error_info.h"
#include "orselctrl/testing/fake_orselctrl.h"

namespace orsel {
namespace {

using fake::Op;
using testing::ElementsAre;

constexpr const char* kSearch = "ORSEL_SearchDevices";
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

TEST_P(DiscoverySearchTest, AnythingButOneDriveStopsAfterTheSearch) {
  fake::Queue(Op::kSearchDevices, fake::Returns(GetParam().deviceCount));
  const DiscoveryResult result = DiscoverDrive();
  EXPECT_EQ(result.outcome, GetParam().outcome);
  EXPECT_EQ(result.handle, 0u);
  EXPECT_THAT(fake::CallNames(), ElementsAre(kSearch));
}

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
  fake::Queue(Op::kGetDeviceHandle, fake::Returns(0));
  const DiscoveryResult result = DiscoverDrive();
  EXPECT_EQ(result.outcome, DiscoveryOutcome::kNoHandle);
  EXPECT_THAT(fake::CallNames(), ElementsAre(kSearch, kHandle));
  EXPECT_THAT(fake::CallsTo(Op::kGetDeviceHandle).at(0).args, ElementsAre(0u));
}

// The error record is read at once, on the handle just obtained.
TEST_F(DiscoveryTest, FailedStatusReadKeepsTheHandleAndItsErrorRecord) {
  fake::Queue(Op::kGetDeviceHandle, fake::Returns(7));
  fake::Queue(Op::kGetDeviceStatus, fake::Fail(ErrorInfo::FromCode(5)));
  const DiscoveryResult result = DiscoverDrive();
  EXPECT_EQ(result.outcome, DiscoveryOutcome::kStatusReadFailed);
  EXPECT_EQ(result.handle, 7u);
  EXPECT_EQ(result.error, ErrorInfo::FromCode(5));
  EXPECT_THAT(fake::CallNames(), ElementsAre(kSearch, kHandle, kStatus, "ORSEL_GetErrorInfo"));
  EXPECT_THAT(fake::CallsTo(Op::kGetErrorInfo).at(0).args, ElementsAre(7u));
}

TEST_F(DiscoveryTest, OneDriveWithAHandleAndAStatusIsFound) {
  DeviceStatus status;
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

TEST(DiscoveryMessageTest, EachFailureBeforeTheStatusReadHasItsText) {
  EXPECT_STREQ(DiscoveryMessage(DiscoveryOutcome::kNoDrive).AsWritten(), "Orselドライブが見つかりません。");
  EXPECT_STREQ(DiscoveryMessage(DiscoveryOutcome::kMoreThanOneDrive).AsWritten(),
               "Orselドライブを１台のみ接続して下さい。");
  EXPECT_STREQ(DiscoveryMessage(DiscoveryOutcome::kNoHandle).AsWritten(),
               "Orselのデバイスハンドルが取得できませんでした。");
  EXPECT_STREQ(DiscoveryMessage(DiscoveryOutcome::kFound).AsWritten(), "");
  EXPECT_STREQ(DiscoveryMessage(DiscoveryOutcome::kStatusReadFailed).AsWritten(), "");
}

}  // namespace
}  // namespace orsel
