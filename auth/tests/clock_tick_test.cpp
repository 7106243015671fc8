// The one-second display: drive clock and remaining time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "auth/tests/auth_dialog_fixture.h"
#include "device/device_clock.h"
#include "device/tests/scoped_time_zone.h"
#include "ui/utf16.h"

namespace auth::testing {
namespace {

using orsel::ErrorInfo;
using orsel::TimeStatus;
using orsel::fake::Op;
using ui::testing::StateOf;
using ui::testing::Tick;

constexpr uint32_t kDay = 86400;

// UTC+9 without daylight saving time, so the shown clock is fixed.
class ClockTickTest : public AuthDialogTest {
 protected:
  // Queues one time record and fires one tick, which uses it up. Each call brings its own reply,
  // so it can also be called from within a box that another tick has opened.
  void TickWith(ui::TemplateDialog& dialog, const TimeStatus& status) {
    orsel::fake::Queue(Op::kGetTimeStatus, orsel::fake::Succeed(status));
    Tick(dialog);
  }
  std::string Text(const AuthDialog& dialog, int id) {
    return std::string(StateOf(dialog, id).text.utf8_str());
  }

  // POSIX writes the offset with the sign turned round: "JST-9" is nine hours ahead of UTC. As a
  // member it is in place before a test body opens its dialog.
  orsel::ScopedTimeZone zone_{"JST-9"};
};

// Works on its own copy, so the caller's record stays as it was. The values are passed on without
// a range check, which lets the tests ask for month 13 or hour 99.
TimeStatus WithClock(TimeStatus status, uint16_t year, uint8_t month, uint8_t day, uint8_t hour) {
  status.SetClock(year, month, day, hour, 0, 0);
  return status;
}

struct TickCase {
  const char* name;
  TimeStatus status;
  const char* clockText;
  const char* remainingText;
};

// What the remaining time reads for each record is the rule's
// (auth/rules/tests); here each tick shows it, with the drive's clock.
TEST_F(ClockTickTest, ShowsDriveClockAndRemainingTime) {
  // The counters are the period and the elapsed time in seconds: 3 days less 1 day shows as 2
  // days. A drive clock of 20:00 on 31 December becomes 05:00 on 1 January at UTC+9. Rows that do
  // not set a clock show 09:00:00, midnight on the drive plus nine hours.
  const TickCase cases[] = {
      {"counting down", WithClock(TimeWithCounters(3 * kDay, kDay), 2013, 12, 31, 20), "2014/01/01 05:00:00",
       "2 日 0 分"},
      {"expired, whatever the counters", TimeWithCounters(kDay, 0, TimeStatus::kExpiredBit),
       "2013/01/01 09:00:00", "期限切れ"},
      {"clock invalid: counters still shown",
       WithClock(TimeWithCounters(3600, 0, TimeStatus::kClockInvalidBit), 0, 13, 0, 99), "時刻が不正です。",
       "1 時間 0 分"},
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.name);
    AuthDialogPtr dialog = OpenOnLockedDrive();
    TickWith(*dialog, c.status);
    EXPECT_EQ(Text(*dialog, kDeviceTimeText), c.clockText);
    EXPECT_EQ(Text(*dialog, kRemainingTimeText), c.remainingText);
    EXPECT_TRUE(recorder_.Boxes().empty());
    // Index 0 is the tick's own read, because the calls of start-up are no longer in the log.
    EXPECT_EQ(orsel::fake::CallsTo(Op::kGetTimeStatus).at(0).args, (std::vector<uint32_t>{kHandle, 28, 0}));
  }
}

// With erasure off the remaining time is left alone, not emptied.
TEST_F(ClockTickTest, ErasureOffLeavesTheRemainingTimeUnwritten) {
  AuthDialogPtr dialog = OpenOnLockedDrive();
  // Puts a remaining time on the dialog first; otherwise an untouched text could not be told from
  // an emptied one.
  TickWith(*dialog, TimeWithCounters(3600, 0));
  // A period of 0 means erasure is off. The clock still moves on, from 09:00 to 10:00, so the tick
  // did run.
  TickWith(*dialog, WithClock(TimeWithCounters(0, 0), 2013, 1, 1, 1));
  EXPECT_EQ(Text(*dialog, kDeviceTimeText), "2013/01/01 10:00:00");
  EXPECT_EQ(Text(*dialog, kRemainingTimeText), "1 時間 0 分");
}

TEST_F(ClockTickTest, FailingTimeReadChangesNothing) {
  AuthDialogPtr dialog = OpenOnLockedDrive();
  TickWith(*dialog, TimeWithCounters(3600, 0));
  // The reply fails as a whole, so there is neither a clock nor a counter to show, and both texts
  // stay as the tick before left them.
  orsel::fake::Queue(Op::kGetTimeStatus, orsel::fake::Fail(ErrorInfo::FromCode(21)));
  Tick(*dialog);
  EXPECT_EQ(Text(*dialog, kDeviceTimeText), "2013/01/01 09:00:00");
  EXPECT_EQ(Text(*dialog, kRemainingTimeText), "1 時間 0 分");
  EXPECT_TRUE(recorder_.Boxes().empty());
  EXPECT_TRUE(orsel::fake::CallsTo(Op::kGetErrorInfo).empty()) << "tick failures are not reported";
  EXPECT_TRUE(dialog->IsTimerRunning());
}

// The box's own modal loop goes on ticking: a failure that persists must not
// stack a second box on the first.
TEST_F(ClockTickTest, ClockConversionFailureShowsOneBoxAndKeepsBothTexts) {
  AuthDialogPtr dialog = OpenOnLockedDrive();
  TickWith(*dialog, TimeWithCounters(3600, 0));
  const TimeStatus badMonth = WithClock(TimeWithCounters(60, 0), 2013, 13, 1, 0);

  // Set once both nested ticks have returned. A 0 at the end would mean that the callback never
  // ran and the test had proved nothing about nesting.
  int ticksInsideTheBox = 0;
  recorder_.QueueAnswer([&](const ui::testing::RecordedBox&) {
    // These run while the outer tick is still waiting for its box to be answered. If either opened
    // a box of its own, the count below would exceed one.
    TickWith(*dialog, badMonth);
    TickWith(*dialog, badMonth);
    ticksInsideTheBox = 2;
    return ui::MessageAnswer::kOk;
  });
  TickWith(*dialog, badMonth);

  ASSERT_EQ(recorder_.Boxes().size(), 1u);
  EXPECT_EQ(ticksInsideTheBox, 2);
  // Four reads: the good tick, the one that opens the box, and the two inside it.
  EXPECT_EQ(orsel::fake::CallsTo(Op::kGetTimeStatus).size(), 4u) << "the nested ticks read the drive";
  const ui::testing::RecordedBox& box = recorder_.Boxes()[0];
  EXPECT_EQ(box.icon, ui::MessageIcon::kError);
  EXPECT_EQ(box.buttons, ui::MessageButtons::kOk);
  EXPECT_EQ(box.caption, "Auth");
  EXPECT_EQ(box.text, ui::FromUtf8(orsel::ClockFailureText(orsel::ClockFailure::kMonthOutOfRange)));
  EXPECT_EQ(Text(*dialog, kDeviceTimeText), "2013/01/01 09:00:00");
  EXPECT_EQ(Text(*dialog, kRemainingTimeText), "1 時間 0 分") << "the tick ends at the failure";
  EXPECT_TRUE(dialog->IsTimerRunning());
  EXPECT_FALSE(dialog->Result().has_value());

  // The box is closed by now, so it is not merely an open box that holds back a second report.
  TickWith(*dialog, badMonth);
  EXPECT_EQ(recorder_.Boxes().size(), 1u) << "a failure that persists is reported once";
}

TEST_F(ClockTickTest, DriveTimeBeforeTheRangeIsAConversionFailure) {
  AuthDialogPtr dialog = OpenOnLockedDrive();
  // 1970-01-01 08:59:59 taken as local time at UTC+9 lies before 1970 UTC.
  TimeStatus early = TimeWithCounters(60, 0);
  // Nine hours back from 08:59:59 is 23:59:59 on 31 December 1969, one second too early.
  early.SetClock(1970, 1, 1, 8, 59, 59);
  TickWith(*dialog, early);
  ASSERT_EQ(recorder_.Boxes().size(), 1u);
  EXPECT_EQ(recorder_.Boxes()[0].text,
            ui::FromUtf8(orsel::ClockFailureText(orsel::ClockFailure::kTimeOutOfRange)));
  // No good tick came before this one, so the texts are still empty as at opening.
  EXPECT_EQ(Text(*dialog, kDeviceTimeText), "");
  EXPECT_EQ(Text(*dialog, kRemainingTimeText), "");
}

}  // namespace
}  // namespace auth::testing
