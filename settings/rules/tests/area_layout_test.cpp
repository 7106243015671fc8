// Planning and the area reset against the scripted library: the questions
// asked, and how each failing step of the reset and its fallback ends.
#include "settings/rules/area_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/tests/sequence_testing.h"
#include "drive_ui/rules/tests/closing_printing.h"
#include "settings/rules/lock_state_rules.h"

namespace settings {
namespace {

using orsel::ErrorInfo;
using orsel::Notice;
using orsel::NoticeKind;
using orsel::Operation;
using orsel::SequenceOutcome;
using orsel::fake::Fail;
using orsel::fake::Op;
using orsel::fake::Queue;
using orsel::fake::Reply;
using orsel::fake::Succeed;
using orsel::testing::FailedWith;
using orsel::testing::Ops;
using orsel::testing::StatusOf;

// Answers every question with `answer` and keeps what was asked.
struct Asker {
  // Set to false by a test that declines; left alone, the questions are answered with yes.
  bool answer = true;
  std::vector<Notice> asked{};

  // The callable holds a pointer to this Asker, so the Asker must outlive it. The tests pass it
  // straight into the call and read `asked` afterwards.
  orsel::AskUser Ask() {
    return [this](const Notice& question) {
      asked.push_back(question);
      return answer ? orsel::Answer::kYes : orsel::Answer::kNo;
    };
  }
};

// At 512 bytes a sector, 7864320 sectors are 3840MB, and the question offers half of that, 1920MB,
// for each area.
TEST(PlanTwoAreasTest, AsksWithTheSizesAndPlansOnlyOnYes) {
  orsel::AreaTable table;
  table.SetTotalSectors(7864320);
  table.SetDataLength(30);
  // Kept apart so that both rounds start from the same bytes, and a declined plan can be compared
  // with the table as it was.
  const orsel::AreaTable asRead = table;
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    orsel::AreaTable copy = asRead;
    Asker asker{.answer = yes};
    // The return value is the user's answer, which tells the caller whether the copy now holds a
    // plan.
    EXPECT_EQ(PlanTwoAreas(copy, asker.Ask()), yes);
    // Asked once in both rounds, before the answer can matter.
    EXPECT_EQ(asker.asked, (std::vector<Notice>{{"通常領域 1920MB, 保護領域 1920MBで領域設定を行います。",
                                                 NoticeKind::kInformation}}));
    // On No the copy must equal the table as read, byte for byte; on Yes it must equal what
    // WritePlannedLayout makes of it.
    orsel::AreaTable expected = asRead;
    if (yes) expected.WritePlannedLayout();
    EXPECT_EQ(copy.Bytes(), expected.Bytes());
  }
}

// Unlike the fixture for OK's sequences, this one sets no default status: declining makes no call,
// and Outcomes sets the default for each case itself.
class ResetAreasTest : public ::testing::Test {
 protected:
  orsel::fake::ScopedFake fake_;
  orsel::DeviceLink device_{orsel::testing::kSequenceHandle};
};

TEST_F(ResetAreasTest, DecliningCallsNothing) {
  Asker asker{.answer = false};
  // Passes true for the protected area, the path on which the lock state would be checked after a
  // yes.
  const SequenceOutcome outcome = ResetAreas(device_, true, asker.Ask());
  EXPECT_EQ(outcome, orsel::Declined());
  EXPECT_EQ(ClosingAfterAreaReset(outcome), drive_ui::Closing::kStaysOpen);
  EXPECT_EQ(asker.asked, (std::vector<Notice>{{orsel::Tr(kResetQuestionText), NoticeKind::kInformation}}));
  // The question comes before everything else; not even the status has been read when the user
  // says no.
  EXPECT_TRUE(orsel::fake::Calls().empty());
}

TEST_F(ResetAreasTest, Outcomes) {
  const ErrorInfo error31 = ErrorInfo::FromCode(31);
  // The sense that sends ResetAreas into its fallback when the first reset fails with it.
  const ErrorInfo refusal = ErrorInfo::FromSense(0x05, 0x74, 0x00);
  const ErrorInfo readAgain = ErrorInfo::FromSense(0x0B, 0x47, 0x03);
  // The same sense with an error number added. ResetAreas must then treat it as an ordinary
  // failure and not start clearing the encryption information.
  ErrorInfo refusalWithCode = refusal;
  refusalWithCode.SetErrorCode(7);
  struct Case {
    std::string name;
    // What the caller knows of the areas, handed to ResetAreas as it is. It decides whether a
    // drive that is not unlocked is refused.
    bool protectedArea;
    // Status replies are used in order: the first goes to the read before the reset, the second to
    // the read after a refusal. A case that scripts the second must therefore queue a first one
    // too, usually lock state 4.
    std::vector<std::pair<Op, Reply>> script;
    std::vector<std::string> calls;
    SequenceOutcome outcome;
    drive_ui::Closing closing;
  };
  // The calls before the reset on a drive that is not lost. Operation names alone are compared
  // here, so the values written for the two periods are not checked by this test.
  const std::vector<std::string> periodsOff = {"GetDeviceStatus", "SetErasePeriod", "SetIdleLockPeriod"};
  // Takes its lists by value, so the shared beginnings can be used again in later cases.
  auto then = [](std::vector<std::string> first, std::vector<std::string> rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
  };
  // Starts with the refused reset and the read of its error, and ends just before the second
  // reset, so that a case can add how that one goes. Logout belongs to lock state 4; the cases for
  // 3 and 5 spell out their calls without it.
  const std::vector<std::string> fallback = {"ResetAreaInfos", "GetErrorInfo", "GetDeviceStatus", "Logout",
                                             "ClearEncryptionInfo"};
  // The first status read settles the lock check and the periods: state 3 is refused with a
  // protected area and passes without one, and state 5 skips both period calls. After a refusal
  // the second read picks the way: 4 logs out and clears, 3 and 5 clear alone, 6 and 7 go straight
  // to the second reset, and 0 gives up with the refusal as the failed call. In these cases a
  // failed step keeps the dialog open, while completion and the locked refusal close it.
  const std::vector<Case> cases = {
      {.name = "reset at once",
       .protectedArea = true,
       .script = {},
       .calls = then(periodsOff, {"ResetAreaInfos", "ReconnectDevice"}),
       .outcome = orsel::Completed(),
       .closing = drive_ui::Closing::kCloses},
      {.name = "status read fails",
       .protectedArea = true,
       .script = {{Op::kGetDeviceStatus, Fail(error31)}},
       .calls = {"GetDeviceStatus", "GetErrorInfo"},
       .outcome = FailedWith(Operation::kGetDeviceStatus, error31),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "protected area, locked",
       .protectedArea = true,
       .script = {{Op::kGetDeviceStatus, Succeed(StatusOf(3))}},
       .calls = {"GetDeviceStatus"},
       .outcome = orsel::Refused(Notice{orsel::Tr(kNotUnlockedText), NoticeKind::kWarning}),
       .closing = drive_ui::Closing::kCloses},
      {.name = "no protected area, locked: no lock check",
       .protectedArea = false,
       .script = {{Op::kGetDeviceStatus, Succeed(StatusOf(3))}},
       .calls = then(periodsOff, {"ResetAreaInfos", "ReconnectDevice"}),
       .outcome = orsel::Completed(),
       .closing = drive_ui::Closing::kCloses},
      {.name = "erase period fails",
       .protectedArea = true,
       .script = {{Op::kSetErasePeriod, Fail(error31)}},
       .calls = {"GetDeviceStatus", "SetErasePeriod", "GetErrorInfo"},
       .outcome = FailedWith(Operation::kSetErasePeriod, error31),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "idle-lock period fails",
       .protectedArea = true,
       .script = {{Op::kSetIdleLockPeriod, Fail(error31)}},
       .calls = then(periodsOff, {"GetErrorInfo"}),
       .outcome = FailedWith(Operation::kSetIdleLockPeriod, error31),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "reset fails otherwise",
       .protectedArea = true,
       .script = {{Op::kResetAreaInfos, Fail(error31)}},
       .calls = then(periodsOff, {"ResetAreaInfos", "GetErrorInfo"}),
       .outcome = FailedWith(Operation::kResetAreaInfos, error31),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "refusal, unlocked: the whole fallback",
       .protectedArea = true,
       .script = {{Op::kResetAreaInfos, Fail(refusal)}},
       .calls = then(periodsOff, then(fallback, {"ResetAreaInfos", "ReconnectDevice"})),
       .outcome = orsel::Completed(),
       .closing = drive_ui::Closing::kCloses},
      {.name = "refusal, second status read fails",
       .protectedArea = true,
       .script = {{Op::kResetAreaInfos, Fail(refusal)},
                  {Op::kGetDeviceStatus, Succeed(StatusOf(4))},
                  {Op::kGetDeviceStatus, Fail(error31)}},
       .calls = then(periodsOff, {"ResetAreaInfos", "GetErrorInfo", "GetDeviceStatus", "GetErrorInfo"}),
       .outcome = FailedWith(Operation::kGetDeviceStatus, error31),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "refusal, then lock state 0: the refusal read again is shown",
       .protectedArea = true,
       .script = {{Op::kResetAreaInfos, Fail(refusal)},
                  {Op::kGetDeviceStatus, Succeed(StatusOf(4))},
                  {Op::kGetDeviceStatus, Succeed(StatusOf(0))},
                  {Op::kGetErrorInfo, Succeed()},
                  {Op::kGetErrorInfo, orsel::testing::ErrorReadGiving(readAgain)}},
       .calls = then(periodsOff, {"ResetAreaInfos", "GetErrorInfo", "GetDeviceStatus", "GetErrorInfo"}),
       .outcome = FailedWith(Operation::kResetAreaInfos, refusal, readAgain),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "refusal, logout fails",
       .protectedArea = true,
       .script = {{Op::kResetAreaInfos, Fail(refusal)}, {Op::kLogout, Fail(error31)}},
       .calls =
           then(periodsOff, {"ResetAreaInfos", "GetErrorInfo", "GetDeviceStatus", "Logout", "GetErrorInfo"}),
       .outcome = FailedWith(Operation::kLogout, error31),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "refusal, clearing fails",
       .protectedArea = true,
       .script = {{Op::kResetAreaInfos, Fail(refusal)}, {Op::kClearEncryptionInfo, Fail(error31)}},
       .calls = then(periodsOff, then(fallback, {"GetErrorInfo"})),
       .outcome = FailedWith(Operation::kClearEncryptionInfo, error31),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "refusal, second reset fails",
       .protectedArea = true,
       .script = {{Op::kResetAreaInfos, Fail(refusal)}, {Op::kResetAreaInfos, Fail(error31)}},
       .calls = then(periodsOff, then(fallback, {"ResetAreaInfos", "GetErrorInfo"})),
       .outcome = FailedWith(Operation::kResetAreaInfos, error31),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "refusal, then lock state 3: clearing without logout",
       .protectedArea = true,
       .script = {{Op::kResetAreaInfos, Fail(refusal)},
                  {Op::kGetDeviceStatus, Succeed(StatusOf(4))},
                  {Op::kGetDeviceStatus, Succeed(StatusOf(3))}},
       .calls = then(periodsOff, {"ResetAreaInfos", "GetErrorInfo", "GetDeviceStatus", "ClearEncryptionInfo",
                                  "ResetAreaInfos", "ReconnectDevice"}),
       .outcome = orsel::Completed(),
       .closing = drive_ui::Closing::kCloses},
      // Lock states 6 and 7 keep their encryption information.
      {.name = "refusal, then lock state 6: straight to the second reset",
       .protectedArea = true,
       .script = {{Op::kResetAreaInfos, Fail(refusal)},
                  {Op::kGetDeviceStatus, Succeed(StatusOf(4))},
                  {Op::kGetDeviceStatus, Succeed(StatusOf(6))}},
       .calls = then(periodsOff, {"ResetAreaInfos", "GetErrorInfo", "GetDeviceStatus", "ResetAreaInfos",
                                  "ReconnectDevice"}),
       .outcome = orsel::Completed(),
       .closing = drive_ui::Closing::kCloses},
      {.name = "refusal, then lock state 7: straight to the second reset",
       .protectedArea = true,
       .script = {{Op::kResetAreaInfos, Fail(refusal)},
                  {Op::kGetDeviceStatus, Succeed(StatusOf(4))},
                  {Op::kGetDeviceStatus, Succeed(StatusOf(7))}},
       .calls = then(periodsOff, {"ResetAreaInfos", "GetErrorInfo", "GetDeviceStatus", "ResetAreaInfos",
                                  "ReconnectDevice"}),
       .outcome = orsel::Completed(),
       .closing = drive_ui::Closing::kCloses},
      {.name = "security sense with an error number is no refusal",
       .protectedArea = true,
       .script = {{Op::kResetAreaInfos, Fail(refusalWithCode)}},
       .calls = then(periodsOff, {"ResetAreaInfos", "GetErrorInfo"}),
       .outcome = FailedWith(Operation::kResetAreaInfos, refusalWithCode),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "reconnection failing is not looked at",
       .protectedArea = true,
       .script = {{Op::kReconnectDevice, Fail(error31)}},
       .calls = then(periodsOff, {"ResetAreaInfos", "ReconnectDevice"}),
       .outcome = orsel::Completed(),
       .closing = drive_ui::Closing::kCloses},
      {.name = "lost drive without protected area: no period calls",
       .protectedArea = false,
       .script = {{Op::kGetDeviceStatus, Succeed(StatusOf(5))}},
       .calls = {"GetDeviceStatus", "ResetAreaInfos", "ReconnectDevice"},
       .outcome = orsel::Completed(),
       .closing = drive_ui::Closing::kCloses},
      {.name = "lost drive: no periods, refusal, clearing without logout",
       .protectedArea = true,
       .script = {{Op::kGetDeviceStatus, Succeed(StatusOf(5))},
                  {Op::kResetAreaInfos, Fail(refusal)},
                  {Op::kGetDeviceStatus, Succeed(StatusOf(5))}},
       .calls = {"GetDeviceStatus", "ResetAreaInfos", "GetErrorInfo", "GetDeviceStatus",
                 "ClearEncryptionInfo", "ResetAreaInfos", "ReconnectDevice"},
       .outcome = orsel::Completed(),
       .closing = drive_ui::Closing::kCloses},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    // The state both status reads get unless the case scripts them: unlocked, hence the full path
    // with periods, logout and clearing.
    orsel::fake::SetDefault(Op::kGetDeviceStatus, Succeed(StatusOf(4)));
    // Two replies for one operation are taken in turn, so a refused first reset followed by a
    // failing second one needs two entries.
    for (const auto& [op, reply] : c.script) Queue(op, reply);
    // A new Asker for each case, answering yes, so the count below starts at zero.
    Asker asker;
    const SequenceOutcome outcome = ResetAreas(device_, c.protectedArea, asker.Ask());
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(ClosingAfterAreaReset(outcome), c.closing);
    // The whole list is compared, so an extra call fails the case as surely as one left out or out
    // of order.
    EXPECT_EQ(Ops(), c.calls);
    // The user is asked once, even where the fallback logs out, clears and resets a second time.
    EXPECT_EQ(asker.asked.size(), 1u);
    // Shows that the case ran as far as its script: a second status or error reply that nobody
    // asked for would remain here.
    EXPECT_EQ(orsel::fake::UnusedReplyCount(), 0u);
  }
}

}  // namespace
}  // namespace settings
