// The start-up of Settings against the scripted library: how far it gets, the
// notices in their order, the calls it makes and the form it leaves.
#include "settings/rules/settings_start.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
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
using orsel::testing::TableOf3840MB;

orsel::TimeStatus Time(uint32_t periodSeconds, bool clockInvalid = false) {
  orsel::TimeStatus time;
  time.SetErasePeriodSeconds(periodSeconds);
  if (clockInvalid) time.SetTimeFlags(0x40);
  return time;
}

// A notice as the log holds it: its kind and text.
std::string Shown(const Notice& notice) {
  return (notice.kind == NoticeKind::kError ? "error box: " : "warning box: ") + notice.text;
}

struct Logged {
  SettingsStart start;
  // Library calls (without "ORSEL_") and shown notices, in the order they came.
  std::vector<std::string> log;
};

// Runs start-up; `whileOpen` runs while each box stands, before it is answered.
Logged StartLogged(std::optional<uint32_t> drive = std::nullopt,
                   const std::function<void(const Notice&)>& whileOpen = {}) {
  Logged logged;
  std::size_t seen = 0;
  auto catchUp = [&] {
    const std::vector<std::string> ops = Ops();
    logged.log.insert(logged.log.end(), ops.begin() + static_cast<std::ptrdiff_t>(seen), ops.end());
    seen = ops.size();
  };
  logged.start = StartSettings(drive, [&](const Notice& notice) {
    catchUp();
    logged.log.push_back(Shown(notice));
    if (whileOpen) whileOpen(notice);
  });
  catchUp();
  return logged;
}

class SettingsStartTest : public ::testing::Test {
 protected:
  void SetUp() override { ScriptDrive(); }
  // A configured, unlocked drive with erasure off.
  static void ScriptDrive() {
    orsel::fake::SetDefault(Op::kGetDeviceStatus, Succeed(StatusOf(4)));
    orsel::fake::SetDefault(Op::kGetAreaInfos, Succeed(TableOf3840MB(true)));
    orsel::fake::SetDefault(Op::kGetTimeStatus, Succeed(Time(0)));
  }
  orsel::fake::ScopedFake fake_;
};

// Each notice stands before the reads that follow it, as the boxes of the
// dialog do: a box is answered before start-up reads on.
TEST_F(SettingsStartTest, HowFarItGetsAndWhatItSays) {
  const ErrorInfo error31 = ErrorInfo::FromCode(31);
  const std::string deviceError = Shown({orsel::DeviceErrorText(error31), NoticeKind::kError});
  const std::vector<std::string> read = {"SearchDevices", "GetDeviceHandle", "GetDeviceStatus"};
  auto then = [](std::vector<std::string> first, std::vector<std::string> rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
  };
  const struct Case {
    std::string name;
    std::vector<std::pair<Op, Reply>> script;
    StartReach reach;
    std::vector<std::string> log;
  } cases[] = {
      {"no drive",
       {{Op::kSearchDevices, Returns(0)}},
       StartReach::kNoDrive,
       {"SearchDevices", "warning box: Orselドライブが見つかりません。"}},
      {"status unread",
       {{Op::kGetDeviceStatus, Fail(error31)}},
       StartReach::kNoDrive,
       then(read, {"GetErrorInfo", deviceError})},
      {"gate closed: waits for the level-1 password",
       {{Op::kGetDeviceStatus, Succeed(StatusOf(3))}},
       StartReach::kGateClosed,
       then(read, {"warning box: パスワード認証して下さい。"})},
      {"lost drive: warned, then read, no period read",
       {{Op::kGetDeviceStatus, Succeed(StatusOf(5))}},
       StartReach::kOpen,
       then(read, {"warning box: " + orsel::Tr(orsel::kDriveLostText), "GetAreaInfos", "GetTimeStatus"})},
      {"area table unread: half initialised",
       {{Op::kGetAreaInfos, Fail(error31)}},
       StartReach::kHalfInitialised,
       then(read, {"GetAreaInfos", "GetErrorInfo", deviceError})},
      {"time status unread: half initialised",
       {{Op::kGetTimeStatus, Fail(error31)}},
       StartReach::kHalfInitialised,
       then(read, {"GetAreaInfos", "GetTimeStatus", "GetErrorInfo", deviceError})},
      {"invalid clock: warned before the period read, opens",
       {{Op::kGetTimeStatus, Succeed(Time(0, true))}},
       StartReach::kOpen,
       then(read, {"GetAreaInfos", "GetTimeStatus", "warning box: 時刻が不正です。", "GetTimeStatus"})},
      {"period unread for the erase controls",
       {{Op::kGetTimeStatus, Succeed(Time(0))}, {Op::kGetTimeStatus, Fail(error31)}},
       StartReach::kOpen,
       then(read, {"GetAreaInfos", "GetTimeStatus", "GetTimeStatus", "GetErrorInfo", deviceError})},
      {"configured and unlocked: opens without a word",
       {},
       StartReach::kOpen,
       then(read, {"GetAreaInfos", "GetTimeStatus", "GetTimeStatus"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    ScriptDrive();
    for (const auto& [op, reply] : c.script) Queue(op, reply);
    const Logged logged = StartLogged();
    EXPECT_EQ(logged.start.reach, c.reach);
    EXPECT_EQ(logged.log, c.log);
    EXPECT_EQ(logged.start.Ends(), c.reach != StartReach::kHalfInitialised && c.reach != StartReach::kOpen);
    EXPECT_EQ(orsel::fake::UnusedReplyCount(), 0u);
  }
}

// What changes on the drive while a box stands open is what start-up reads
// once the box is answered.
TEST_F(SettingsStartTest, ADriveChangedWhileABoxStandsIsReadAsItIsAfter) {
  // The clock goes wrong while the lost-drive warning stands.
  Queue(Op::kGetDeviceStatus, Succeed(StatusOf(5)));
  const Logged lost = StartLogged(std::nullopt, [](const Notice&) {
    orsel::fake::SetDefault(Op::kGetTimeStatus, Succeed(Time(0, true)));
  });
  EXPECT_EQ(lost.log.back(), "warning box: 時刻が不正です。");
  EXPECT_EQ(lost.start.reach, StartReach::kOpen);

  // The period changes while the invalid-clock warning stands.
  orsel::fake::Reset();
  ScriptDrive();
  orsel::fake::SetDefault(Op::kGetTimeStatus, Succeed(Time(0, true)));
  const Logged changed = StartLogged(std::nullopt, [](const Notice&) {
    orsel::fake::SetDefault(Op::kGetTimeStatus, Succeed(Time(100000)));
  });
  EXPECT_TRUE(changed.start.form.EraseBoxTicked());
  EXPECT_EQ(changed.start.form.TickedUnit(), EraseUnit::kDays);
  EXPECT_EQ(changed.start.form.PeriodText(), u"1");
  EXPECT_EQ(changed.start.form.ChangedErasePeriod(), 100000u);

  // The drive is set up by someone else while the lost-drive warning stands.
  orsel::fake::Reset();
  ScriptDrive();
  orsel::fake::SetDefault(Op::kGetAreaInfos, Succeed(TableOf3840MB(false)));
  Queue(Op::kGetDeviceStatus, Succeed(StatusOf(5)));
  const Logged configured = StartLogged(std::nullopt, [](const Notice&) {
    orsel::fake::SetDefault(Op::kGetAreaInfos, Succeed(TableOf3840MB(true)));
  });
  EXPECT_FALSE(configured.start.form.InitialMode());
}

TEST_F(SettingsStartTest, TheFormAsTheDialogShowsIt) {
  Queue(Op::kGetTimeStatus, Succeed(Time(0, true)));
  Queue(Op::kGetTimeStatus, Succeed(Time(100000)));
  Queue(Op::kGetDeviceStatus, Succeed(StatusOf(0x44)));
  const SettingsStart configured = StartLogged().start;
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

  orsel::fake::SetDefault(Op::kGetAreaInfos, Succeed(TableOf3840MB(false)));
  const SettingsStart unconfigured = StartLogged().start;
  EXPECT_TRUE(unconfigured.form.InitialMode());
  EXPECT_FALSE(unconfigured.form.HasProtectedArea());
  EXPECT_FALSE(unconfigured.form.EraseBoxTicked());
  EXPECT_EQ(unconfigured.form.TickedUnit(), std::nullopt);
  EXPECT_EQ(unconfigured.form.PeriodText(), u"");

  orsel::fake::SetDefault(Op::kGetAreaInfos, Fail(ErrorInfo::FromCode(31)));
  const SettingsStart half = StartLogged().start;
  EXPECT_EQ(half.reach, StartReach::kHalfInitialised);
  EXPECT_FALSE(half.form.InitialMode()) << "runs as in change mode";
  EXPECT_NE(half.form.Handle(), 0u) << "the clock and reset buttons still reach the drive";
}

// A chosen drive is the one start-up reads, among several; a number past the
// listing ends with its notice, as the one-drive rule's own would.
TEST_F(SettingsStartTest, ChosenDriveAmongSeveral) {
  Queue(Op::kSearchDevices, Returns(2));
  Queue(Op::kGetDeviceHandle, Returns(77));
  const SettingsStart second = StartLogged(1).start;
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
  const Logged missing = StartLogged(2);
  EXPECT_EQ(missing.start.reach, StartReach::kNoDrive);
  EXPECT_EQ(missing.start.discovery, orsel::DiscoveryOutcome::kNoSuchDrive);
  EXPECT_EQ(missing.log,
            (std::vector<std::string>{"SearchDevices", "warning box: その番号のドライブはありません: 2"}));

  Queue(Op::kSearchDevices, Returns(2));
  const SettingsStart unchosen = StartLogged().start;
  EXPECT_EQ(unchosen.discovery, orsel::DiscoveryOutcome::kMoreThanOneDrive);
}

}  // namespace
}  // namespace settings
