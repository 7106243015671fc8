// The start-up of Settings against the scripted library: how far it gets, the
// notices in their order, the calls it makes and the form it leaves.
#include "settings/rules/settings_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/device_error.h"
#include "device/tests/sequence_testing.h"

namespace settings {
namespace {

using orsel::ErrorInfo;
using orsel::Notice;
using orsel::NoticeKind;
using orsel::fake::Fail;
using orsel::fake::Op;
using orsel::fake::Queue;
using orsel::fake::Reply;
using orsel::fake::Returns;
using orsel::fake::Succeed;
using orsel::testing::Ops;
using orsel::testing::StatusOf;

orsel::AreaTable Table(bool configured) {
  orsel::AreaTable table;
  table.SetTotalSectors(7864320);
  table.SetDataLength(30);
  if (configured) {
    table.WritePlannedLayout();
  } else {
    orsel::AreaEntry unallocated;
    unallocated.SetSectorCount(orsel::AreaEntry::kUnallocated);
    table.SetEntry(0, unallocated);
  }
  return table;
}

orsel::TimeStatus Time(uint32_t periodSeconds, bool clockInvalid = false) {
  orsel::TimeStatus time;
  time.SetErasePeriodSeconds(periodSeconds);
  if (clockInvalid) time.SetTimeFlags(0x40);
  return time;
}

class SettingsStartTest : public ::testing::Test {
 protected:
  void SetUp() override { ScriptDrive(); }
  // A configured, unlocked drive with erasure off.
  static void ScriptDrive() {
    orsel::fake::SetDefault(Op::kGetDeviceStatus, Succeed(StatusOf(4)));
    orsel::fake::SetDefault(Op::kGetAreaInfos, Succeed(Table(true)));
    orsel::fake::SetDefault(Op::kGetTimeStatus, Succeed(Time(0)));
  }
  orsel::fake::ScopedFake fake_;
};

TEST_F(SettingsStartTest, HowFarItGetsAndWhatItSays) {
  const ErrorInfo error31 = ErrorInfo::FromCode(31);
  const Notice deviceError{orsel::DeviceErrorText(error31), NoticeKind::kError};
  const std::vector<std::string> read = {"SearchDevices", "GetDeviceHandle", "GetDeviceStatus"};
  auto then = [](std::vector<std::string> first, std::vector<std::string> rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
  };
  const struct Case {
    std::string name;
    bool anotherCopyRuns;
    std::vector<std::pair<Op, Reply>> script;
    StartReach reach;
    std::vector<Notice> notices;
    std::vector<std::string> calls;
  } cases[] = {
      {"another copy runs", true, {}, StartReach::kAnotherCopyRuns, {}, {}},
      {"no drive",
       false,
       {{Op::kSearchDevices, Returns(0)}},
       StartReach::kNoDrive,
       {{"Orselドライブが見つかりません。", NoticeKind::kWarning}},
       {"SearchDevices"}},
      {"status unread",
       false,
       {{Op::kGetDeviceStatus, Fail(error31)}},
       StartReach::kNoDrive,
       {deviceError},
       then(read, {"GetErrorInfo"})},
      {"waits for the level-1 password",
       false,
       {{Op::kGetDeviceStatus, Succeed(StatusOf(3))}},
       StartReach::kGateClosed,
       {{"パスワード認証して下さい。", NoticeKind::kWarning}},
       read},
      {"lost drive: warned, opens, no period read",
       false,
       {{Op::kGetDeviceStatus, Succeed(StatusOf(5))}},
       StartReach::kOpen,
       {{orsel::Tr(orsel::kDriveLostText), NoticeKind::kWarning}},
       then(read, {"GetAreaInfos", "GetTimeStatus"})},
      {"area table unread: half initialised",
       false,
       {{Op::kGetAreaInfos, Fail(error31)}},
       StartReach::kHalfInitialised,
       {deviceError},
       then(read, {"GetAreaInfos", "GetErrorInfo"})},
      {"time status unread: half initialised",
       false,
       {{Op::kGetTimeStatus, Fail(error31)}},
       StartReach::kHalfInitialised,
       {deviceError},
       then(read, {"GetAreaInfos", "GetTimeStatus", "GetErrorInfo"})},
      {"invalid clock: warned, opens",
       false,
       {{Op::kGetTimeStatus, Succeed(Time(0, true))}},
       StartReach::kOpen,
       {{"時刻が不正です。", NoticeKind::kWarning}},
       then(read, {"GetAreaInfos", "GetTimeStatus", "GetTimeStatus"})},
      {"period unread for the erase controls",
       false,
       {{Op::kGetTimeStatus, Succeed(Time(0))}, {Op::kGetTimeStatus, Fail(error31)}},
       StartReach::kOpen,
       {deviceError},
       then(read, {"GetAreaInfos", "GetTimeStatus", "GetTimeStatus", "GetErrorInfo"})},
      {"configured and unlocked: opens without a word",
       false,
       {},
       StartReach::kOpen,
       {},
       then(read, {"GetAreaInfos", "GetTimeStatus", "GetTimeStatus"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    ScriptDrive();
    for (const auto& [op, reply] : c.script) Queue(op, reply);
    const SettingsStart start = StartSettings(c.anotherCopyRuns);
    EXPECT_EQ(start.reach, c.reach);
    EXPECT_EQ(start.notices, c.notices);
    EXPECT_EQ(Ops(), c.calls);
    EXPECT_EQ(start.Ends(), c.reach != StartReach::kHalfInitialised && c.reach != StartReach::kOpen);
    EXPECT_EQ(orsel::fake::UnusedReplyCount(), 0u);
  }
}

TEST_F(SettingsStartTest, TheFormAsTheDialogShowsIt) {
  Queue(Op::kGetTimeStatus, Succeed(Time(0, true)));
  Queue(Op::kGetTimeStatus, Succeed(Time(100000)));
  Queue(Op::kGetDeviceStatus, Succeed(StatusOf(0x44)));
  const SettingsStart configured = StartSettings(false);
  ASSERT_EQ(configured.reach, StartReach::kOpen);
  const SettingsForm& form = configured.form;
  EXPECT_NE(form.Handle(), 0u);
  EXPECT_FALSE(form.InitialMode());
  EXPECT_TRUE(form.DeviceHasProtectedArea());
  EXPECT_TRUE(form.Level2PasswordSet());
  EXPECT_FALSE(form.ClockInvalid()) << "only a clock tick sets it";
  ASSERT_TRUE(configured.time.has_value());
  EXPECT_TRUE(configured.time->ClockInvalid());
  // 100000 s shows as one day; an untouched form writes the drive's own back.
  EXPECT_TRUE(form.EraseBoxTicked());
  EXPECT_EQ(form.TickedUnit(), EraseUnit::kDays);
  EXPECT_EQ(form.PeriodText(), u"1");
  EXPECT_EQ(form.ChangedErasePeriod(), 100000u);

  orsel::fake::SetDefault(Op::kGetAreaInfos, Succeed(Table(false)));
  const SettingsStart unconfigured = StartSettings(false);
  EXPECT_TRUE(unconfigured.form.InitialMode());
  EXPECT_FALSE(unconfigured.form.HasProtectedArea());
  EXPECT_FALSE(unconfigured.form.EraseBoxTicked());
  EXPECT_EQ(unconfigured.form.TickedUnit(), std::nullopt);
  EXPECT_EQ(unconfigured.form.PeriodText(), u"");

  orsel::fake::SetDefault(Op::kGetAreaInfos, Fail(ErrorInfo::FromCode(31)));
  const SettingsStart half = StartSettings(false);
  EXPECT_EQ(half.reach, StartReach::kHalfInitialised);
  EXPECT_FALSE(half.form.InitialMode()) << "runs as in change mode";
  EXPECT_NE(half.form.Handle(), 0u) << "the clock and reset buttons still reach the drive";
}

// A chosen drive is the one start-up reads, among several; a number past the
// listing ends with its notice, as the one-drive rule's own would.
TEST_F(SettingsStartTest, ChosenDriveAmongSeveral) {
  Queue(Op::kSearchDevices, Returns(2));
  Queue(Op::kGetDeviceHandle, Returns(77));
  const SettingsStart second = StartSettings(false, 1);
  EXPECT_EQ(second.reach, StartReach::kOpen);
  EXPECT_EQ(second.form.Handle(), 77u);
  ASSERT_FALSE(orsel::fake::CallsTo(Op::kGetDeviceHandle).empty());
  EXPECT_EQ(orsel::fake::CallsTo(Op::kGetDeviceHandle)[0].args, std::vector<uint32_t>{1});
  for (Op read : {Op::kGetDeviceStatus, Op::kGetAreaInfos, Op::kGetTimeStatus}) {
    for (const orsel::fake::Call& call : orsel::fake::CallsTo(read))
      EXPECT_EQ(call.args.at(0), 77u) << call.name;
  }

  orsel::fake::Reset();
  ScriptDrive();
  Queue(Op::kSearchDevices, Returns(2));
  const SettingsStart missing = StartSettings(false, 2);
  EXPECT_EQ(missing.reach, StartReach::kNoDrive);
  EXPECT_EQ(missing.discovery, orsel::DiscoveryOutcome::kNoSuchDrive);
  EXPECT_EQ(missing.notices,
            (std::vector<Notice>{{"その番号のドライブはありません: 2", NoticeKind::kWarning}}));
  EXPECT_EQ(Ops(), std::vector<std::string>{"SearchDevices"});

  Queue(Op::kSearchDevices, Returns(2));
  const SettingsStart unchosen = StartSettings(false);
  EXPECT_EQ(unchosen.discovery, orsel::DiscoveryOutcome::kMoreThanOneDrive);
}

}  // namespace
}  // namespace settings
