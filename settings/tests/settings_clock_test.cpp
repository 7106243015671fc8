// The clock tick and the clock button.
#include <limits>

#include "settings/tests/settings_dialog_fixture.h"

namespace settings::testing {
namespace {

using orsel::fake::Fail;
using orsel::fake::Op;
using orsel::fake::Queue;
using orsel::fake::Succeed;
using ui::testing::Click;
using ui::testing::Tick;

// The fields are UTC: the dialog adds the test zone's nine hours before it shows them, so an
// expected text is this time plus nine hours.
orsel::TimeStatus DriveClock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                             uint8_t second) {
  orsel::TimeStatus time;
  time.SetClock(year, month, day, hour, minute, second);
  return time;
}

// The clock fields still hold 2013-01-01 00:00:00, a date that converts without trouble. Only the
// flag bit makes the clock invalid, so these tests exercise the flag and not the conversion.
orsel::TimeStatus InvalidClock() {
  return Time(0, orsel::TimeStatus::kClockInvalidBit);
}

class SettingsClockTest : public SettingsDialogTest {};

// The mark is taken after Open, so the reads of start-up do not count and the tick must show
// exactly one library call.
TEST_F(SettingsClockTest, TickShowsBothClocksInLocalTime) {
  SettingsDialogPtr dialog = Open();
  const std::size_t mark = Mark();
  // 20:00 UTC on the last day of 2013 plus nine hours is 05:00 on 2014/01/01, so day, month and
  // year all have to carry over.
  Queue(Op::kGetTimeStatus, Succeed(DriveClock(2013, 12, 31, 20, 0, 0)));
  Tick(*dialog);
  EXPECT_EQ(dialog->ControlText(kComputerClockText), "2013/05/01 09:03:07");
  EXPECT_EQ(dialog->ControlText(kDriveClockText), "2014/01/01 05:00:00");
  EXPECT_EQ(CallsSince(mark), std::vector<std::string>{"ORSEL_GetTimeStatus"});
  EXPECT_EQ(orsel::fake::Calls().back().args, (std::vector<uint32_t>{1, 28, 0}));
  EXPECT_TRUE(recorder_.Boxes().empty());
}

// One good tick first gives the drive clock a text to hold. The computer clock then moves on by a
// second per tick, 09:03:08 to 09:03:10, while the drive text must stay.
TEST_F(SettingsClockTest, FailingReadsFreezeTheDriveClockOnly) {
  SettingsDialogPtr dialog = Open();
  Queue(Op::kGetTimeStatus, Succeed(DriveClock(2013, 1, 1, 0, 0, 0)));
  Tick(*dialog);
  for (int second = 1; second <= 3; ++second) {
    now_ = kNow + second;
    Queue(Op::kGetTimeStatus, Fail(orsel::ErrorInfo::FromCode(5)));
    Tick(*dialog);
    EXPECT_EQ(dialog->ControlText(kComputerClockText), wxString::Format("2013/05/01 09:03:%02d", 7 + second));
    EXPECT_EQ(dialog->ControlText(kDriveClockText), "2013/01/01 09:00:00");
  }
  EXPECT_TRUE(recorder_.Boxes().empty()) << "silent";
  // A failed tick does not even ask the library for error details, unlike the failing clock write
  // further down.
  EXPECT_TRUE(orsel::fake::CallsTo(Op::kGetErrorInfo).empty());
}

// Month 13 arrives in a successful read without the invalid flag, so it is the conversion to local
// time that fails here.
TEST_F(SettingsClockTest, UnconvertibleDriveClockReportsOnceAndKeepsTheText) {
  SettingsDialogPtr dialog = Open();
  Queue(Op::kGetTimeStatus, Succeed(DriveClock(2013, 1, 1, 0, 0, 0)));
  Tick(*dialog);
  Queue(Op::kGetTimeStatus, Succeed(DriveClock(2013, 13, 1, 0, 0, 0)));
  // Queued twice because each tick takes one answer. With a single one the second tick would get
  // the default record, whose clock is valid, and the failure would not persist.
  Queue(Op::kGetTimeStatus, Succeed(DriveClock(2013, 13, 1, 0, 0, 0)));
  now_ = kNow + 1;
  Tick(*dialog);
  Tick(*dialog);
  EXPECT_EQ(dialog->ControlText(kDriveClockText), "2013/01/01 09:00:00");
  EXPECT_EQ(dialog->ControlText(kComputerClockText), "2013/05/01 09:03:08") << "refreshed first";
  ASSERT_EQ(recorder_.Boxes().size(), 1u) << "a persisting failure is reported once";
  EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kError);
  EXPECT_TRUE(dialog->IsTimerRunning());
}

TEST_F(SettingsClockTest, ClockButtonSendsTheComputerClockInUtc) {
  SettingsDialogPtr dialog = Open();
  const std::size_t mark = Mark();
  Click(*dialog, kSetClockButton);
  ASSERT_EQ(CallsSince(mark), std::vector<std::string>{"ORSEL_SetCurrentTime"});
  const orsel::fake::Call& call = orsel::fake::Calls().back();
  EXPECT_EQ(call.args, (std::vector<uint32_t>{1, 7}));
  // The year takes two bytes, high byte first: 0x07DD is 2013. Month 5, day 1 and 00:03:07 follow
  // in one byte each, which is kNow in UTC and not the 09:03:07 on show.
  EXPECT_EQ(call.inputs.at(0), (std::vector<uint8_t>{0x07, 0xDD, 0x05, 0x01, 0x00, 0x03, 0x07}));
  EXPECT_TRUE(recorder_.Boxes().empty());
  EXPECT_FALSE(dialog->Result()) << "a valid clock: nothing shown, the dialog stays";
}

// An invalid clock read at start-up is not enough to make the button report a repair; a tick must
// have seen it. Once seen it stays remembered, even if a later tick reads a valid clock.
TEST_F(SettingsClockTest, InvalidClockIsRememberedByTheTickAndRepairedByTheButton) {
  struct Case {
    std::string name;
    std::vector<orsel::TimeStatus> ticks;  // before the button
    bool closes;
  };
  const Case cases[] = {
      {.name = "before the first tick", .ticks = {}, .closes = false},
      {.name = "after an invalid tick", .ticks = {InvalidClock()}, .closes = true},
      {.name = "clock valid again since",
       .ticks = {InvalidClock(), DriveClock(2013, 1, 1, 0, 0, 0)},
       .closes = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    recorder_.Clear();
    SettingsDialogPtr dialog = Open({.time = InvalidClock()});
    recorder_.Clear();  // start-up's own warning
    for (const orsel::TimeStatus& time : c.ticks) {
      Queue(Op::kGetTimeStatus, Succeed(time));
      Tick(*dialog);
    }
    // Without a tick there is no drive clock text to judge, so the first case skips this check.
    if (!c.ticks.empty()) {
      const bool validLast = !c.ticks.back().ClockInvalid();
      EXPECT_EQ(dialog->ControlText(kDriveClockText),
                validLast ? wxString("2013/01/01 09:00:00") : Utf8("時刻が不正です。"));
    }
    Click(*dialog, kSetClockButton);
    EXPECT_EQ(orsel::fake::CallsTo(Op::kSetCurrentTime).size(), 1u);
    if (c.closes) {
      EXPECT_EQ(BoxTexts(), std::vector<wxString>{Utf8("時刻同期を行いました。")});
      EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kWarning);
      EXPECT_EQ(dialog->Result(), wxID_CANCEL);
    } else {
      EXPECT_TRUE(BoxTexts().empty());
      EXPECT_FALSE(dialog->Result());
    }
  }
}

TEST_F(SettingsClockTest, FailingClockWriteReportsAndKeepsTheDialog) {
  SettingsDialogPtr dialog = Open({.time = InvalidClock()});
  // No answer is queued, so the tick reads the invalid clock that Open scripted as the default.
  // This is what makes the dialog remember it.
  Tick(*dialog);
  recorder_.Clear();
  const std::size_t mark = Mark();
  Queue(Op::kSetCurrentTime, Fail(orsel::ErrorInfo::FromSense(0x05, 0x24, 0x00)));
  Click(*dialog, kSetClockButton);
  EXPECT_EQ(CallsSince(mark), (std::vector<std::string>{"ORSEL_SetCurrentTime", "ORSEL_GetErrorInfo"}));
  EXPECT_EQ(BoxTexts(),
            std::vector<wxString>{Utf8("SCSIコマンドのエラーが発生しました。\n\nSENSE: 05-24-00")});
  EXPECT_FALSE(dialog->Result());

  // The invalid clock is still remembered: the next successful write repairs it.
  recorder_.Clear();
  // The queued failure is used up, so this write succeeds.
  Click(*dialog, kSetClockButton);
  EXPECT_EQ(BoxTexts(), std::vector<wxString>{Utf8("時刻同期を行いました。")});
  EXPECT_EQ(dialog->Result(), wxID_CANCEL);
}

TEST_F(SettingsClockTest, ComputerClockBeyondTheCalendarSendsNothing) {
  SettingsDialogPtr dialog = Open();
  // The year of this time does not fit the calendar structure of the C library, so the conversion
  // fails. The dialog reads the time through the fixture, so the change takes effect after Open.
  now_ = std::numeric_limits<std::time_t>::max();
  const std::size_t mark = Mark();
  Tick(*dialog);
  EXPECT_EQ(dialog->ControlText(kComputerClockText), "");
  Click(*dialog, kSetClockButton);
  // The one call is the tick's own drive read. The mark lies before both actions, so the click is
  // shown to have added nothing.
  EXPECT_EQ(CallsSince(mark), std::vector<std::string>{"ORSEL_GetTimeStatus"}) << "no clock record sent";
  EXPECT_FALSE(dialog->Result());
}

}  // namespace
}  // namespace settings::testing
