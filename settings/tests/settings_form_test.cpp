// The auto-erase controls and the OK rules of both modes, worked through the
// controls as the user works them, and judged by the controls and by the
// period OK writes to the drive.
#include <optional>

#include "settings/tests/settings_dialog_fixture.h"

namespace settings::testing {
namespace {

using ui::testing::ClearByUser;
using ui::testing::Click;
using ui::testing::ControlState;
using ui::testing::StateOf;
using ui::testing::Type;

// What the four auto-erase controls and the OK button show.
struct EraseControls {
  // The defaults describe controls that are all off, so the constants below name only what differs
  // from that.
  bool boxTicked = false;
  bool boxEnabled = false;
  bool daysTicked = false;
  bool daysEnabled = false;
  bool minutesTicked = false;
  bool minutesEnabled = false;
  std::string text{};
  bool editEnabled = false;
  // Four digits unless the minutes were chosen by a click, which lowers it to three.
  size_t typingLimit = 4;
  bool okEnabled = false;

  bool operator==(const EraseControls&) const = default;
};

// Takes one snapshot of all the controls, so a test compares the whole state at once and a side
// effect on a neighbouring control shows up too.
EraseControls EraseControlsOf(const SettingsDialog& dialog) {
  const ControlState box = StateOf(dialog, kEraseBox);
  const ControlState days = StateOf(dialog, kDaysRadio);
  const ControlState minutes = StateOf(dialog, kMinutesRadio);
  const ControlState edit = StateOf(dialog, kPeriodEdit);
  return {.boxTicked = box.ticked,
          .boxEnabled = box.enabled,
          .daysTicked = days.ticked,
          .daysEnabled = days.enabled,
          .minutesTicked = minutes.ticked,
          .minutesEnabled = minutes.enabled,
          .text = edit.text.utf8_string(),
          .editEnabled = edit.enabled,
          .typingLimit = edit.typingLimit,
          .okEnabled = dialog.IsControlEnabled(kOkButton)};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EraseControls. Each pair is ticked/enabled: kOff prints as "box 0/1 days 0/0 minutes 0/0 edit
// ''/0 limit 4 OK 0".
void PrintTo(const EraseControls& c, std::ostream* out) {
  *out << "box " << c.boxTicked << "/" << c.boxEnabled << " days " << c.daysTicked << "/" << c.daysEnabled
       << " minutes " << c.minutesTicked << "/" << c.minutesEnabled << " edit '" << c.text << "'/"
       << c.editEnabled << " limit " << c.typingLimit << " OK " << c.okEnabled;
}

// The states of the controls, with OK as the change-mode rule leaves it.
const EraseControls kUnavailable{.okEnabled = true};  // emptying the edit counted as a change
// OK is off because nothing has changed yet. Unticking the box gives the same controls but with OK
// on, which the tests write as WithText(kOff, "", true).
const EraseControls kOff{.boxEnabled = true};
// What ticking the box leads to: days are preselected, and OK is off until a value is typed.
const EraseControls kDaysEmpty{.boxTicked = true,
                               .boxEnabled = true,
                               .daysTicked = true,
                               .daysEnabled = true,
                               .minutesEnabled = true,
                               .editEnabled = true};
// Choosing minutes empties the edit, so OK is off here as well, and lowers the typing limit to
// three digits.
const EraseControls kMinutesEmpty{.boxTicked = true,
                                  .boxEnabled = true,
                                  .daysEnabled = true,
                                  .minutesTicked = true,
                                  .minutesEnabled = true,
                                  .editEnabled = true,
                                  .typingLimit = 3};

// Works on its own copy, so the shared constants stay as they are.
EraseControls WithText(EraseControls controls, const std::string& text, bool okEnabled) {
  controls.text = text;
  controls.okEnabled = okEnabled;
  return controls;
}

// Judges the form from both ends: by what the controls show and by the period that reaches the
// drive. The helper returns no value both when OK is disabled and when OK is pressed but writes no
// period, so a test that must tell these apart also checks the button. A written 0 is a value of
// its own and means erasure off.
class SettingsFormTest : public SettingsDialogTest {
 protected:
  // Presses OK, if it is enabled, and answers the period it writes.
  std::optional<uint32_t> PeriodWrittenByOk(SettingsDialog& dialog) {
    if (!dialog.IsControlEnabled(kOkButton)) return std::nullopt;
    // Taken just before the click, so that period writes from earlier in the test are not counted.
    const std::size_t mark = Mark();
    Click(dialog, kOkButton);
    std::optional<uint32_t> written;
    // Looks through all calls of the click, because OK may make others besides the period write.
    // If there were several period writes, the last would count.
    for (std::size_t i = mark; i < orsel::fake::Calls().size(); ++i) {
      if (orsel::fake::Calls()[i].op == orsel::fake::Op::kSetErasePeriod)
        written = orsel::fake::Calls()[i].args.at(1);
    }
    return written;
  }
};

// Which unit and value show which period, and when OK takes it, are the
// form's rules (settings/rules/tests); here the controls show them, and OK
// sends the untouched period to the second.
TEST_F(SettingsFormTest, DrivePeriodShownAtStartUp) {
  struct Case {
    uint32_t seconds;
    bool inDays;
    std::string text;
    bool okEnabled;  // filling the edit counts as a change; the value must be valid
  };
  // 90000 s is one day and 3600 s over, and shows as 1 day. 100 s is one minute and 40 s over, and
  // shows as 1 minute. 864000000 s is exactly 10000 days, one more than the four digits a user can
  // type, so it is shown in full but OK refuses it.
  const Case cases[] = {
      {.seconds = 90000, .inDays = true, .text = "1", .okEnabled = true},
      {.seconds = 100, .inDays = false, .text = "1", .okEnabled = true},
      {.seconds = 864000000, .inDays = true, .text = "10000", .okEnabled = false},  // all five digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s");
    orsel::fake::Reset();
    SettingsDialogPtr dialog = Open({.time = Time(c.seconds)});
    const EraseControls expected{.boxTicked = true,
                                 .boxEnabled = true,
                                 .daysTicked = c.inDays,
                                 .daysEnabled = true,
                                 .minutesTicked = !c.inDays,
                                 .minutesEnabled = true,
                                 .text = c.text,
                                 .editEnabled = true,
                                 .typingLimit = 4,  // left as start-up set it, in either unit
                                 .okEnabled = c.okEnabled};
    // The controls are compared before OK is pressed below, since pressing it acts on the dialog.
    EXPECT_EQ(EraseControlsOf(*dialog), expected);
    // Left untouched, the drive keeps its own period to the second.
    EXPECT_EQ(PeriodWrittenByOk(*dialog), c.okEnabled ? std::optional<uint32_t>(c.seconds) : std::nullopt);
  }
}

// Each case opens a fresh dialog, works the controls, compares their state and then presses OK.
// The rule behind most rows is that any click on a unit button empties the edit, even on the unit
// already chosen, and that unticking the box empties it too.
TEST_F(SettingsFormTest, AutoEraseStates) {
  struct Case {
    std::string name;
    FakeDrive drive;
    std::function<void(SettingsDialog&)> act;
    EraseControls expected;
    // Without a value the case expects no write; 0 expects a write that turns erasure off.
    std::optional<uint32_t> written{};  // by OK; none when OK is off or writes none
  };
  auto none = [](SettingsDialog&) {};
  const Case cases[] = {
      // Never read, so never written: the drive keeps its period.
      {.name = "no protected area",
       .drive = {.table = NormalAreaOnly(), .time = Time(300)},
       .act = none,
       .expected = kUnavailable},
      {.name = "drive lost: OK refuses to write",
       .drive = {.lockByte = 5, .time = Time(300)},
       .act = none,
       .expected = kUnavailable},
      {.name = "period 0", .drive = {}, .act = none, .expected = kOff},
      {.name = "box ticked",
       .drive = {},
       .act = [](SettingsDialog& d) { Click(d, kEraseBox); },
       .expected = kDaysEmpty},
      {.name = "days typed",
       .drive = {},
       .act =
           [](SettingsDialog& d) {
             Click(d, kEraseBox);
             // Twelve days are 12 * 86400 = 1036800 s, the value OK has to send.
             Type(d, kPeriodEdit, "12");
           },
       .expected = WithText(kDaysEmpty, "12", true),
       .written = 12 * 86400},
      {.name = "minutes chosen",
       .drive = {},
       .act =
           [](SettingsDialog& d) {
             Click(d, kEraseBox);
             Type(d, kPeriodEdit, "12");
             // The 12 is dropped and not taken over as 12 minutes, so OK is off and nothing is
             // written.
             Click(d, kMinutesRadio);
           },
       .expected = kMinutesEmpty},
      {.name = "minutes typed",
       .drive = {},
       .act =
           [](SettingsDialog& d) {
             Click(d, kEraseBox);
             Click(d, kMinutesRadio);
             // Typed after the unit was chosen, since the click on the unit would have emptied the
             // edit. 45 * 60 = 2700 s are written.
             Type(d, kPeriodEdit, "45");
           },
       .expected = WithText(kMinutesEmpty, "45", true),
       .written = 45 * 60},
      {.name = "back to days",
       .drive = {},
       .act =
           [](SettingsDialog& d) {
             Click(d, kEraseBox);
             Click(d, kMinutesRadio);
             Type(d, kPeriodEdit, "45");
             // The 45 goes, and the typing limit rises from three digits to four again.
             Click(d, kDaysRadio);
           },
       .expected = kDaysEmpty},
      {.name = "days clicked again",
       .drive = {.time = Time(2592000)},
       .act = [](SettingsDialog& d) { Click(d, kDaysRadio); },
       .expected = kDaysEmpty},
      {.name = "minutes shown, then chosen again",
       .drive = {.time = Time(300)},
       .act = [](SettingsDialog& d) { Click(d, kMinutesRadio); },
       .expected = kMinutesEmpty},
      {.name = "box unticked after a shown period",
       .drive = {.time = Time(300)},
       .act = [](SettingsDialog& d) { Click(d, kEraseBox); },
       .expected = WithText(kOff, "", true),
       .written = 0},
      {.name = "box unticked, ticked again",
       .drive = {.time = Time(300)},
       .act =
           [](SettingsDialog& d) {
             Click(d, kEraseBox);
             // The 300 s were shown as 5 minutes, but ticking again restores neither the value nor
             // the unit: the form starts over with empty days.
             Click(d, kEraseBox);
           },
       .expected = kDaysEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the call record of the previous case and must come before Open, which scripts the
    // drive anew.
    orsel::fake::Reset();
    SettingsDialogPtr dialog = Open(c.drive);
    c.act(*dialog);
    EXPECT_EQ(EraseControlsOf(*dialog), c.expected);
    EXPECT_EQ(PeriodWrittenByOk(*dialog), c.written);
  }
}

TEST_F(SettingsFormTest, FailedPeriodReadOfTheRefreshReportsAndReadsAsOff) {
  using orsel::fake::Op;
  // Gives the other records their defaults, and the time record one for reads after the two queued
  // below.
  Script({.time = Time(2592000)});
  orsel::fake::Queue(Op::kGetTimeStatus, orsel::fake::Succeed(Time(2592000)));  // start-up's own read
  // With a protected area on a working drive, initialisation reads the time record twice. The
  // order of the queue makes the first read succeed and this second one, which fills the erase
  // controls, fail.
  orsel::fake::Queue(Op::kGetTimeStatus, orsel::fake::Fail(orsel::ErrorInfo::FromCode(9)));
  SettingsDialogPtr dialog(new SettingsDialog(Environment()));
  dialog->Initialise();
  EXPECT_EQ(BoxTexts(), std::vector<wxString>{Utf8("SCSIコマンドのエラーが発生しました。\n\nERROR: 9")});
  // The 30 days from the first read must not appear: the controls depend on the second read alone.
  EXPECT_EQ(EraseControlsOf(*dialog), kOff);
  EXPECT_FALSE(dialog->Result());
  EXPECT_TRUE(dialog->IsTimerRunning());
}

TEST_F(SettingsFormTest, TypingIsLimitedByUnitAndToDigits) {
  SettingsDialogPtr dialog = Open();
  Click(*dialog, kEraseBox);
  Type(*dialog, kPeriodEdit, "12345");
  // The fifth digit is refused and the first four stay.
  EXPECT_EQ(dialog->ControlText(kPeriodEdit), "1234");
  // The edit is already at its limit, so it has to be emptied before more digits can go in.
  ClearByUser(*dialog, kPeriodEdit);
  Type(*dialog, kPeriodEdit, "0999");
  EXPECT_EQ(dialog->ControlText(kPeriodEdit), "0999");
  // A leading zero uses up one of the four digits but does no harm to the value: 0999 counts as
  // 999 days.
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton));

  Click(*dialog, kMinutesRadio);
  Type(*dialog, kPeriodEdit, "1x2-34");
  // The letter and the dash are dropped, and the limit of three then stops the 4.
  EXPECT_EQ(dialog->ControlText(kPeriodEdit), "123");
  EXPECT_EQ(PeriodWrittenByOk(*dialog), 123u * 60);
}

TEST_F(SettingsFormTest, ChangeModeOkRightAfterStartUp) {
  struct Case {
    std::string name;
    FakeDrive drive;
    bool ok;
  };
  // 2592000 s are 30 days, a valid value. 30 s are less than a minute and show as 0, which is not
  // valid although the drive has a period set.
  const Case cases[] = {
      {.name = "protected area, period 0", .drive = {}, .ok = false},
      {.name = "protected area, valid period", .drive = {.time = Time(2592000)}, .ok = true},
      {.name = "protected area, period shown as 0", .drive = {.time = Time(30)}, .ok = false},
      // Emptying the edit counted as a change.
      {.name = "no protected area", .drive = {.table = NormalAreaOnly()}, .ok = true},
      {.name = "drive lost", .drive = {.lockByte = 5}, .ok = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    SettingsDialogPtr dialog = Open(c.drive);
    EXPECT_FALSE(dialog->IsControlEnabled(kSetAreasButton)) << "change mode";
    EXPECT_EQ(dialog->IsControlEnabled(kOkButton), c.ok);
  }
}

// Follows one dialog through a series of edits, so each check depends on the steps before it.
TEST_F(SettingsFormTest, ChangeModeOkFollowsTheTouchedPeriod) {
  SettingsDialogPtr dialog = Open({.time = Time(30)});  // shown as 0 minutes
  EXPECT_FALSE(dialog->IsControlEnabled(kOkButton));
  ClearByUser(*dialog, kPeriodEdit);
  // 999 is the largest value the three digits of the minutes allow.
  Type(*dialog, kPeriodEdit, "999");
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton));
  // The unit click empties the edit, so the valid 999 is not carried over to days.
  Click(*dialog, kDaysRadio);
  EXPECT_FALSE(dialog->IsControlEnabled(kOkButton)) << "empty value";
  // Zero is no valid period while the box is ticked; erasure is turned off by unticking the box,
  // as the next step does.
  Type(*dialog, kPeriodEdit, "0");
  EXPECT_FALSE(dialog->IsControlEnabled(kOkButton));
  Click(*dialog, kEraseBox);
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton)) << "erasure off is a valid change";
}

// The OK rule is the form's (settings/rules/tests); here the button follows
// it after each of the controls the user works.
TEST_F(SettingsFormTest, InitialModeOkNeedsPlanPasswordAndValidPeriod) {
  SettingsDialogPtr dialog = Open({.table = UnconfiguredTable()});
  ASSERT_TRUE(dialog->IsControlEnabled(kSetAreasButton)) << "initial mode";
  // Asks the button anew at each use, so every check sees the state after the latest step.
  auto ok = [&] { return dialog->IsControlEnabled(kOkButton); };
  EXPECT_FALSE(ok());
  // Before the layout is planned there is no protected area for a password to apply to.
  EXPECT_FALSE(dialog->IsControlEnabled(kPasswordButton));

  PlanAreas(*dialog);
  EXPECT_FALSE(ok()) << "a protected area needs a password";
  // Queued before the click, because the click opens the password dialog and returns only once it
  // has been answered.
  QueuePasswordAccepted("secret", 3);
  Click(*dialog, kPasswordButton);
  // Auto-erase is still unticked here, so no period is needed: the plan and the password are
  // enough.
  EXPECT_TRUE(ok());

  Click(*dialog, kEraseBox);
  EXPECT_FALSE(ok()) << "ticked with an empty value";
  // The largest number of days that can be typed; 9999 * 86400 = 863913600 s.
  Type(*dialog, kPeriodEdit, "9999");
  EXPECT_TRUE(ok());
  Click(*dialog, kMinutesRadio);
  EXPECT_FALSE(ok()) << "the minutes start empty";
  Type(*dialog, kPeriodEdit, "999");
  EXPECT_TRUE(ok());
  Click(*dialog, kEraseBox);
  EXPECT_TRUE(ok()) << "unticked: erasure off";
}

}  // namespace
}  // namespace settings::testing
