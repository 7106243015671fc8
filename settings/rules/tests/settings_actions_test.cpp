// The buttons over the form against the scripted library: which sequence OK
// runs in each mode and the period it writes, the drive's period read into
// the form, and reset and clock with what the form knows.
#include "settings/rules/settings_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/tests/sequence_testing.h"
#include "drive_ui/rules/tests/closing_printing.h"
#include "settings/rules/lock_state_rules.h"

namespace settings {
namespace {

using orsel::ErrorInfo;
using orsel::Operation;
using orsel::SequenceOutcome;
using orsel::fake::Fail;
using orsel::fake::Op;
using orsel::fake::Succeed;
using orsel::testing::Ops;
using orsel::testing::StatusOf;
using orsel::testing::TableOf3840MB;

// 100000 is one day of 86400 seconds and 13600 over. That remainder lets the tests tell the
// drive's own period, written back to the second, from the 86400 that a typed day would write.
constexpr uint32_t kDrivePeriod = 100000;  // shown as one day

// An unconfigured drive planned, with a password chosen; the planning
// refresh has read the drive's period again.
SettingsForm PlannedForm() {
  SettingsForm form;
  form.TakeDrive(orsel::testing::kSequenceHandle, StatusOf(4));
  // The unconfigured table has to be taken first: it puts the form in initial mode, which the
  // planned table handed in below does not change.
  form.TakeAreaTable(TableOf3840MB(false));
  form.TakeListedAreas(ListedWith::kDeviceState);
  form.TakeDrivePeriod(kDrivePeriod);
  form.AreasPlanned(TableOf3840MB(true));
  form.TakeListedAreas(ListedWith::kDeviceState);
  // Unticks the erase box, so the period taken next is what ticks it again; without that second
  // reading the untouched form would have the initial setup write 0 instead of 100000.
  form.PlannedLayoutListed();
  form.TakeDrivePeriod(kDrivePeriod);
  // The planned layout has a protected area, so OK stays disabled until a password is there.
  form.PasswordChosen(orsel::SecretText(u"secret"), 3);
  return form;
}

// A configured, unlocked drive showing its period.
SettingsForm ConfiguredForm() {
  SettingsForm form;
  form.TakeDrive(orsel::testing::kSequenceHandle, StatusOf(4));
  form.TakeAreaTable(TableOf3840MB(true));
  form.TakeListedAreas(ListedWith::kDeviceState);
  // No password or typing is needed before OK: the period shown from the drive already counts as a
  // change.
  form.TakeDrivePeriod(kDrivePeriod);
  return form;
}

class SettingsActionsTest : public ::testing::Test {
 protected:
  SettingsActionsTest() { orsel::fake::SetDefault(Op::kGetDeviceStatus, Succeed(StatusOf(4))); }

  // Declared before device_, so it is built first and destroyed last: the fake is there for the
  // whole life of the link.
  orsel::fake::ScopedFake fake_;
  orsel::DeviceLink device_{orsel::testing::kSequenceHandle};
};

using Steps = std::function<void(SettingsForm&)>;

// The erase period comes from the form: untouched controls keep the drive's
// own to the second, touched ones write what they show, an unticked box off.
TEST_F(SettingsActionsTest, OkRunsTheSequenceOfTheModeWithThePeriodTheFormDecides) {
  const auto changePassword = [](SettingsForm& f) {
    f.PasswordChangeChosen(orsel::SecretText(u"old"), orsel::SecretText(u"new"), 3);
  };
  // The initial setup runs these six calls whatever the erase choice is, so an unticked box still
  // sends SetErasePeriod, with 0. A change starts with GetDeviceStatus and then sends just what
  // the form changed.
  const std::vector<std::string> initial = {"SetAreaInfos",   "SetEncryptionInfo", "SetAuthInfo_L1",
                                            "SetErasePeriod", "SetIdleLockPeriod", "ReconnectDevice"};
  struct Case {
    const char* name;
    std::function<SettingsForm()> form;
    Steps user;
    std::vector<std::string> calls;
    std::optional<uint32_t> written;
  };
  const Case cases[] = {
      {.name = "initial, untouched",
       .form = PlannedForm,
       .user = [](SettingsForm&) {},
       .calls = initial,
       .written = kDrivePeriod},
      {.name = "initial, typed in minutes",
       .form = PlannedForm,
       .user =
           [](SettingsForm& f) {
             // The unit goes first because choosing one empties the text; 5 typed after it is 5 *
             // 60 = 300 seconds.
             f.UnitChosen(EraseUnit::kMinutes);
             f.PeriodTyped(u"5");
           },
       .calls = initial,
       .written = 300},
      {.name = "initial, box unticked",
       .form = PlannedForm,
       .user = [](SettingsForm& f) { f.EraseBoxClicked(); },
       .calls = initial,
       .written = 0},
      {.name = "change, password with the controls untouched",
       .form = ConfiguredForm,
       .user = changePassword,
       .calls = {"GetDeviceStatus", "ChangeAuthInfo_L1", "SetErasePeriod"},
       .written = kDrivePeriod},
      {.name = "change, password with the period unread",
       .form = ConfiguredForm,
       .user =
           [&](SettingsForm& f) {
             // With the period unknown and the controls untouched, ChangedErasePeriod is none, so
             // the password change leaves out SetErasePeriod and the drive keeps what it has.
             f.DrivePeriodUnread();
             changePassword(f);
           },
       .calls = {"GetDeviceStatus", "ChangeAuthInfo_L1"},
       .written = std::nullopt},
      {.name = "change, typed in days",
       .form = ConfiguredForm,
       .user = [](SettingsForm& f) { f.PeriodTyped(u"2"); },
       .calls = {"GetDeviceStatus", "SetErasePeriod"},
       .written = 2 * 86400},
      {.name = "change, box unticked",
       .form = ConfiguredForm,
       .user = [](SettingsForm& f) { f.EraseBoxClicked(); },
       .calls = {"GetDeviceStatus", "SetErasePeriod"},
       .written = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ops() is compared with the whole list below, so each case needs a record without the calls
    // of the case before. The status default is set again for this fake.
    orsel::fake::ScopedFake fake;
    orsel::fake::SetDefault(Op::kGetDeviceStatus, Succeed(StatusOf(4)));
    SettingsForm form = c.form();
    c.user(form);
    // OK is tried just where the button would be enabled. A failure here ends the whole test, as
    // ASSERT returns from the function, not from the case.
    ASSERT_TRUE(form.OkAllowed());
    EXPECT_EQ(Ok(form, device_), orsel::Completed());
    EXPECT_EQ(Ops(), c.calls);
    if (c.written) {
      // Ops() gives short names without arguments, so the period has to be looked up in the raw
      // calls, where the name has its ORSEL_ prefix.
      const std::vector<orsel::fake::Call>& calls = orsel::fake::Calls();
      auto period = std::find_if(calls.begin(), calls.end(), [](const orsel::fake::Call& call) {
        return call.name == "ORSEL_SetErasePeriod";
      });
      ASSERT_NE(period, calls.end());
      EXPECT_EQ(period->args, (std::vector<uint32_t>{orsel::testing::kSequenceHandle, *c.written}));
    }
  }
}

// A failed period write leaves the initial setup's dialog open for another
// try, and closes the change's.
TEST_F(SettingsActionsTest, OkClosesByTheRuleOfTheMode) {
  const ErrorInfo error31 = ErrorInfo::FromCode(31);
  // SetErasePeriod is the fourth of six calls in the initial setup and the last in this change, so
  // the steps before it succeed in both sequences and the outcome names this one.
  orsel::fake::SetDefault(Op::kSetErasePeriod, Fail(error31));
  const SettingsForm planned = PlannedForm();
  const SequenceOutcome initial = Ok(planned, device_);
  EXPECT_EQ(initial, orsel::testing::FailedWith(Operation::kSetErasePeriod, error31));
  EXPECT_EQ(ClosingAfterOk(planned, initial), drive_ui::Closing::kStaysOpen);

  SettingsForm configured = ConfiguredForm();
  configured.PeriodTyped(u"3");
  const SequenceOutcome change = Ok(configured, device_);
  EXPECT_EQ(change, orsel::testing::FailedWith(Operation::kSetErasePeriod, error31));
  EXPECT_EQ(ClosingAfterOk(configured, change), drive_ui::Closing::kCloses);
}

TEST_F(SettingsActionsTest, TheDrivesPeriodIsReadIntoTheFormOrLeftUnknown) {
  orsel::TimeStatus time;
  time.SetErasePeriodSeconds(300);
  orsel::fake::SetDefault(Op::kGetTimeStatus, Succeed(time));
  SettingsForm form;
  // None is success here; a failure comes back as the ErrorInfo.
  EXPECT_EQ(ReadDrivePeriod(device_, form), std::nullopt);
  EXPECT_EQ(Ops(), (std::vector<std::string>{"GetTimeStatus"}));
  EXPECT_TRUE(form.EraseBoxTicked());
  EXPECT_EQ(form.TickedUnit(), EraseUnit::kMinutes);
  EXPECT_EQ(form.PeriodText(), u"5");
  EXPECT_EQ(form.ChangedErasePeriod(), 300u);

  const ErrorInfo error31 = ErrorInfo::FromCode(31);
  orsel::fake::SetDefault(Op::kGetTimeStatus, Fail(error31));
  // The same form is used again, so that there are controls showing 5 minutes to leave alone and a
  // known period to forget.
  const std::optional<ErrorInfo> failed = ReadDrivePeriod(device_, form);
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->Bytes(), error31.Bytes());
  EXPECT_EQ(form.ChangedErasePeriod(), std::nullopt) << "the period is unknown";
  EXPECT_EQ(form.PeriodText(), u"5") << "the controls stay";
}

// A listing reads the drive's period afresh only where it takes the drive's
// own state and the erase controls serve.
TEST_F(SettingsActionsTest, AListingReadsThePeriodOnlyWithTheDrivesStateWhereTheControlsServe) {
  orsel::TimeStatus time;
  time.SetErasePeriodSeconds(300);
  const struct {
    const char* name;
    uint8_t lockByte;
    ListedWith listed;
    std::vector<std::string> calls;
  } cases[] = {
      {"the drive's state", 4, ListedWith::kDeviceState, {"GetTimeStatus"}},
      {"the table alone", 4, ListedWith::kTableOnly, {}},
      {"a lost drive", 5, ListedWith::kDeviceState, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    orsel::fake::SetDefault(Op::kGetTimeStatus, Succeed(time));
    SettingsForm form;
    form.TakeDrive(orsel::testing::kSequenceHandle, StatusOf(c.lockByte));
    form.TakeAreaTable(TableOf3840MB(true));
    EXPECT_EQ(ListAreas(device_, form, c.listed, ListedLayout::kAsRead), std::nullopt);
    EXPECT_EQ(Ops(), c.calls);
    // A fresh form has the box off and taking 300 seconds ticks it, so the box shows whether the
    // reading reached the form.
    EXPECT_EQ(form.EraseBoxTicked(), !c.calls.empty());
  }
}

// Set Areas on an unconfigured drive: declined, the form stays and nothing
// is read; planned, the layout is listed with the drive's state and its
// period read again, a failed read answered and the period left unknown.
TEST_F(SettingsActionsTest, PlanningListsThePlannedLayoutAndReadsThePeriodAgain) {
  const auto started = [] {
    SettingsForm form;
    form.TakeDrive(orsel::testing::kSequenceHandle, StatusOf(0));
    form.TakeAreaTable(TableOf3840MB(false));
    form.AreasListed(ListedWith::kDeviceState, ListedLayout::kAsRead);
    return form;
  };
  // The answer is captured by value because the callback runs after this lambda has returned, when
  // its parameter is gone.
  const auto answering = [](orsel::Answer answer) {
    return [answer](const orsel::Notice&) { return answer; };
  };

  SettingsForm declined = started();
  const AreasPlanning none = PlanAreas(declined, device_, answering(orsel::Answer::kNo));
  EXPECT_FALSE(none.planned);
  EXPECT_EQ(none.periodUnread, std::nullopt);
  EXPECT_TRUE(Ops().empty());
  EXPECT_FALSE(declined.Planned());
  EXPECT_EQ(declined.Areas().Bytes(), TableOf3840MB(false).Bytes());
  EXPECT_FALSE(declined.PasswordAndEraseAvailable());

  orsel::TimeStatus time;
  time.SetErasePeriodSeconds(300);
  orsel::fake::SetDefault(Op::kGetTimeStatus, Succeed(time));
  SettingsForm planned = started();
  const AreasPlanning read = PlanAreas(planned, device_, answering(orsel::Answer::kYes));
  EXPECT_TRUE(read.planned);
  EXPECT_EQ(read.periodUnread, std::nullopt);
  EXPECT_EQ(Ops(), (std::vector<std::string>{"GetTimeStatus"}));
  EXPECT_TRUE(planned.Planned());
  EXPECT_TRUE(planned.InitialMode());
  EXPECT_TRUE(planned.PasswordAndEraseAvailable()) << "the planned protected area is listed";
  EXPECT_TRUE(planned.EraseBoxTicked()) << "the period read shows";
  EXPECT_EQ(planned.PeriodText(), u"5");

  orsel::fake::Reset();
  const ErrorInfo error31 = ErrorInfo::FromCode(31);
  orsel::fake::SetDefault(Op::kGetTimeStatus, Fail(error31));
  SettingsForm unread = started();
  const AreasPlanning failed = PlanAreas(unread, device_, answering(orsel::Answer::kYes));
  // A failed reading does not undo the planning: the error travels beside `planned` and does not
  // replace it.
  EXPECT_TRUE(failed.planned);
  ASSERT_TRUE(failed.periodUnread.has_value());
  EXPECT_EQ(failed.periodUnread->Bytes(), error31.Bytes());
  // Listing a planned layout leaves the box off and there is no period to tick it again, so the
  // initial setup would write 0.
  EXPECT_FALSE(unread.EraseBoxTicked());
  EXPECT_EQ(unread.InitialErasePeriod(), 0u);
}

TEST_F(SettingsActionsTest, ResetAndClockGoByWhatTheFormKnows) {
  // A locked drive: only one whose listing showed a protected area is refused.
  orsel::fake::SetDefault(Op::kGetDeviceStatus, Succeed(StatusOf(3)));
  // The user agrees to everything, so a refusal below comes from the drive's state and not from
  // the answer.
  const orsel::AskUser yes = [](const orsel::Notice&) { return orsel::Answer::kYes; };
  EXPECT_EQ(Reset(ConfiguredForm(), device_, yes),
            orsel::Refused(orsel::Notice{orsel::Tr(kNotUnlockedText), orsel::NoticeKind::kWarning}));
  // The drive gives the same locked status, but a blank form has listed no protected area, so the
  // lock does not stand in the way.
  EXPECT_EQ(Reset(SettingsForm{}, device_, yes), orsel::Completed());

  const std::time_t now = 1367366587;
  SettingsForm form;
  EXPECT_EQ(SetClock(form, device_, now), orsel::Completed()) << "a valid clock: nothing to say";
  form.ClockTickSaw(true);
  // Same drive and time as before; only the tick recorded in the form differs, and that alone
  // brings the notice. Its text is not checked.
  const SequenceOutcome repaired = SetClock(form, device_, now);
  EXPECT_EQ(repaired.ending, orsel::Ending::kDone);
  EXPECT_TRUE(repaired.notice.has_value()) << "a repaired clock is announced";
}

}  // namespace
}  // namespace settings
