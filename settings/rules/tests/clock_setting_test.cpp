/*
 * Runs the setting of the drive's clock against a fake drive and checks the outcome, the commands
 * sent and whether the dialog then closes. An error queued in the fake comes back through
 * SetDriveClock as a failed outcome, and that outcome alone goes on to ClosingAfterClockSetting. A
 * last call looks at the bytes sent for a known time.
 */
#include "settings/rules/clock_setting.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "device/tests/sequence_testing.h"
#include "drive_ui/rules/tests/closing_printing.h"

namespace settings {
namespace {

using orsel::ErrorInfo;
using orsel::fake::Op;
using orsel::testing::Ops;

// 2013-05-01 00:03:07 UTC.
constexpr std::time_t kNow = 1367366587;

TEST(SetDriveClockTest, Outcomes) {
  const ErrorInfo error31 = ErrorInfo::FromCode(31);
  struct Case {
    std::string name;
    std::time_t now;
    bool clockInvalid;
    bool fails;
    std::vector<std::string> calls;
    orsel::SequenceOutcome outcome;
    drive_ui::Closing closing;
  };
  // Only the repair of an invalid clock carries a notice, and only that outcome closes the dialog.
  // The largest time_t lies in a year too large for the calendar fields, so it is refused before
  // any command goes out.
  const Case cases[] = {
      {.name = "valid clock: nothing to say",
       .now = kNow,
       .clockInvalid = false,
       .fails = false,
       .calls = {"SetCurrentTime"},
       .outcome = orsel::Completed(),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "invalid clock repaired: said, and the dialog closes",
       .now = kNow,
       .clockInvalid = true,
       .fails = false,
       .calls = {"SetCurrentTime"},
       .outcome = orsel::Completed(orsel::Notice{orsel::Tr(kClockSetText), orsel::NoticeKind::kWarning}),
       .closing = drive_ui::Closing::kCloses},
      {.name = "refused by the drive",
       .now = kNow,
       .clockInvalid = true,
       .fails = true,
       .calls = {"SetCurrentTime", "GetErrorInfo"},
       .outcome = orsel::testing::FailedWith(orsel::Operation::kSetCurrentTime, error31),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "a computer clock beyond breaking down sends nothing",
       .now = std::numeric_limits<std::time_t>::max(),
       .clockInvalid = true,
       .fails = false,
       .calls = {},
       .outcome = orsel::Refused(std::nullopt),
       .closing = drive_ui::Closing::kStaysOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::ScopedFake fake;
    // The error has to be queued before the call below; SetDriveClock then asks for the details
    // with GetErrorInfo, the second call in that case's list.
    if (c.fails) orsel::fake::Queue(Op::kSetCurrentTime, orsel::fake::Fail(error31));
    const orsel::SequenceOutcome outcome =
        SetDriveClock(orsel::DeviceLink(orsel::testing::kSequenceHandle), c.now, c.clockInvalid);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(ClosingAfterClockSetting(outcome), c.closing);
    EXPECT_EQ(Ops(), c.calls);
  }
  orsel::fake::ScopedFake fake;
  (void)SetDriveClock(orsel::DeviceLink(orsel::testing::kSequenceHandle), kNow, false);
  // Stops the test here unless there is exactly one call, as the next lines index into the list.
  ASSERT_EQ(orsel::fake::Calls().size(), 1u);
  EXPECT_EQ(orsel::fake::Calls()[0].args, (std::vector<uint32_t>{7, 7}));
  // The year goes high byte first, 0x07DD = 2013, followed by month, day, hour, minute and second.
  // The month counts from 1, so May is 5.
  EXPECT_EQ(orsel::fake::Calls()[0].inputs.at(0), (std::vector<uint8_t>{0x07, 0xDD, 5, 1, 0, 3, 7}));
}

}  // namespace
}  // namespace settings
