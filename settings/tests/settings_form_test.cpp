// The auto-erase controls and the OK rules of both modes, worked through the
// controls as the user works them.
#include "settings/tests/settings_dlg_fixture.h"

namespace settings::testing {
namespace {

using ui::testing::ClearByUser;
using ui::testing::Click;
using ui::testing::ControlState;
using ui::testing::StateOf;
using ui::testing::Type;

// What the four auto-erase controls show, and the members behind them.
struct EraseControls {
  bool boxTicked, boxEnabled;
  bool daysTicked, daysEnabled;
  bool minutesTicked, minutesEnabled;
  std::string text;
  bool editEnabled;
  size_t typingLimit;
  int32_t days, minutes;

  bool operator==(const EraseControls&) const = default;
};

EraseControls EraseControlsOf(const CSettingsDlg& dialog) {
  const ControlState box = StateOf(dialog, kEraseBox);
  const ControlState days = StateOf(dialog, kDaysRadio);
  const ControlState minutes = StateOf(dialog, kMinutesRadio);
  const ControlState edit = StateOf(dialog, kPeriodEdit);
  return {box.ticked,
          box.enabled,
          days.ticked,
          days.enabled,
          minutes.ticked,
          minutes.enabled,
          edit.text.utf8_string(),
          edit.enabled,
          edit.typingLimit,
          dialog.eraseDays,
          dialog.eraseMinutes};
}

void PrintTo(const EraseControls& c, std::ostream* out) {
  *out << "box " << c.boxTicked << "/" << c.boxEnabled << " days " << c.daysTicked << "/" << c.daysEnabled
       << " minutes " << c.minutesTicked << "/" << c.minutesEnabled << " edit '" << c.text << "'/"
       << c.editEnabled << " limit " << c.typingLimit << " members " << c.days << "d " << c.minutes << "min";
}

class SettingsFormTest : public SettingsDlgTest {};

TEST_F(SettingsFormTest, DrivePeriodShownAtStartUp) {
  struct Case {
    uint32_t seconds;
    bool inDays;
    int32_t value;
    std::string text;
    bool okEnabled;
  };
  const Case cases[] = {
      {2592000, true, 30, "30", true},  {300, false, 5, "5", true},
      {59940, false, 999, "999", true}, {59941, true, 0, "0", false},
      {86399, true, 0, "0", false},     {90000, true, 1, "1", true},
      {30, false, 0, "0", false},       {864000000, true, 10000, "10000", false},  // all five digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s");
    orsel::fake::Reset();
    SettingsDlgPtr dialog = Open({.time = Time(c.seconds)});
    const EraseControls expected{true,
                                 true,
                                 c.inDays,
                                 true,
                                 !c.inDays,
                                 true,
                                 c.text,
                                 true,
                                 4,  // left as start-up set it, in either unit
                                 c.inDays ? c.value : 0,
                                 c.inDays ? 0 : c.value};
    EXPECT_EQ(EraseControlsOf(*dialog), expected);
    EXPECT_TRUE(dialog->eraseSettingsChanged) << "filling the edit counts as a change";
    EXPECT_EQ(dialog->IsControlEnabled(kOkButton), c.okEnabled);
  }
}

TEST_F(SettingsFormTest, AutoEraseStates) {
  struct Case {
    std::string name;
    FakeDrive drive;
    std::function<void(CSettingsDlg&)> act;
    EraseControls expected;
  };
  const EraseControls unavailable{false, false, false, false, false, false, "", false, 4, 0, 0};
  const EraseControls off{false, true, false, false, false, false, "", false, 4, 0, 0};
  const EraseControls daysEmpty{true, true, true, true, false, true, "", true, 4, 0, 0};
  const EraseControls minutesEmpty{true, true, false, true, true, true, "", true, 3, 0, 0};
  auto none = [](CSettingsDlg&) {};
  const Case cases[] = {
      {"no protected area", {.table = NormalAreaOnly(), .time = Time(300)}, none, unavailable},
      {"drive lost", {.lockByte = 5, .time = Time(300)}, none, unavailable},
      {"period 0", {}, none, off},
      {"box ticked", {}, [](CSettingsDlg& d) { Click(d, kEraseBox); }, daysEmpty},
      {"days typed",
       {},
       [](CSettingsDlg& d) {
         Click(d, kEraseBox);
         Type(d, kPeriodEdit, "12");
       },
       EraseControls{true, true, true, true, false, true, "12", true, 4, 12, 0}},
      {"minutes chosen",
       {},
       [](CSettingsDlg& d) {
         Click(d, kEraseBox);
         Type(d, kPeriodEdit, "12");
         Click(d, kMinutesRadio);
       },
       minutesEmpty},
      {"minutes typed",
       {},
       [](CSettingsDlg& d) {
         Click(d, kEraseBox);
         Click(d, kMinutesRadio);
         Type(d, kPeriodEdit, "45");
       },
       EraseControls{true, true, false, true, true, true, "45", true, 3, 0, 45}},
      {"back to days",
       {},
       [](CSettingsDlg& d) {
         Click(d, kEraseBox);
         Click(d, kMinutesRadio);
         Type(d, kPeriodEdit, "45");
         Click(d, kDaysRadio);
       },
       daysEmpty},
      {"days clicked again",
       {.time = Time(2592000)},
       [](CSettingsDlg& d) { Click(d, kDaysRadio); },
       daysEmpty},
      {"minutes shown, then chosen again",
       {.time = Time(300)},
       [](CSettingsDlg& d) { Click(d, kMinutesRadio); },
       minutesEmpty},
      {"box unticked after a shown period",
       {.time = Time(300)},
       [](CSettingsDlg& d) { Click(d, kEraseBox); },
       off},
      {"box unticked, ticked again",
       {.time = Time(300)},
       [](CSettingsDlg& d) {
         Click(d, kEraseBox);
         Click(d, kEraseBox);
       },
       daysEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    SettingsDlgPtr dialog = Open(c.drive);
    c.act(*dialog);
    EXPECT_EQ(EraseControlsOf(*dialog), c.expected);
  }
}

TEST_F(SettingsFormTest, FailedPeriodReadOfTheRefreshReportsAndReadsAsOff) {
  using orsel::fake::Op;
  Script({.time = Time(2592000)});
  orsel::fake::Queue(Op::kGetTimeStatus, orsel::fake::Succeed(Time(2592000)));  // start-up's own read
  orsel::fake::Queue(Op::kGetTimeStatus, orsel::fake::Fail(orsel::ErrorInfo::FromCode(9)));
  SettingsDlgPtr dialog(new CSettingsDlg(Environment()));
  dialog->Initialise();
  EXPECT_EQ(BoxTexts(), std::vector<wxString>{Utf8("SCSIコマンドのエラーが発生しました。\n\nERROR: 9")});
  EXPECT_EQ(EraseControlsOf(*dialog),
            (EraseControls{false, true, false, false, false, false, "", false, 4, 0, 0}));
  EXPECT_FALSE(dialog->Result());
  EXPECT_TRUE(dialog->IsTimerRunning());
  EXPECT_FALSE(dialog->IsControlEnabled(kOkButton));
}

TEST_F(SettingsFormTest, TypingIsLimitedByUnitAndToDigits) {
  SettingsDlgPtr dialog = Open();
  Click(*dialog, kEraseBox);
  Type(*dialog, kPeriodEdit, "12345");
  EXPECT_EQ(dialog->ControlText(kPeriodEdit), "1234");
  ClearByUser(*dialog, kPeriodEdit);
  Type(*dialog, kPeriodEdit, "0999");
  EXPECT_EQ(dialog->eraseDays, 999) << "a leading zero takes no digit's place";
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton));

  Click(*dialog, kMinutesRadio);
  Type(*dialog, kPeriodEdit, "1x2-34");
  EXPECT_EQ(dialog->ControlText(kPeriodEdit), "123");
  EXPECT_EQ(dialog->eraseMinutes, 123);
}

TEST_F(SettingsFormTest, ChangeModeOkRightAfterStartUp) {
  struct Case {
    std::string name;
    FakeDrive drive;
    bool ok;
  };
  const Case cases[] = {
      {"protected area, period 0", {}, false},
      {"protected area, valid period", {.time = Time(2592000)}, true},
      {"protected area, period shown as 0", {.time = Time(30)}, false},
      {"no protected area", {.table = NormalAreaOnly()}, true},  // emptying the edit counted as a change
      {"drive lost", {.lockByte = 5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    SettingsDlgPtr dialog = Open(c.drive);
    EXPECT_FALSE(dialog->initialMode);
    EXPECT_EQ(dialog->IsControlEnabled(kOkButton), c.ok);
  }
}

TEST_F(SettingsFormTest, ChangeModeOkFollowsTheTouchedPeriod) {
  SettingsDlgPtr dialog = Open({.time = Time(30)});  // shown as 0 minutes
  EXPECT_FALSE(dialog->IsControlEnabled(kOkButton));
  ClearByUser(*dialog, kPeriodEdit);
  Type(*dialog, kPeriodEdit, "999");
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton));
  Click(*dialog, kDaysRadio);
  EXPECT_FALSE(dialog->IsControlEnabled(kOkButton)) << "empty value";
  Type(*dialog, kPeriodEdit, "0");
  EXPECT_FALSE(dialog->IsControlEnabled(kOkButton));
  Click(*dialog, kEraseBox);
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton)) << "erasure off is a valid change";
}

TEST_F(SettingsFormTest, InitialModeOkNeedsPlanPasswordAndValidPeriod) {
  SettingsDlgPtr dialog = Open({.table = UnconfiguredTable()});
  ASSERT_TRUE(dialog->initialMode);
  auto ok = [&] { return dialog->IsControlEnabled(kOkButton); };
  EXPECT_FALSE(ok());
  EXPECT_FALSE(dialog->IsControlEnabled(kPasswordButton));

  PlanAreas(*dialog);
  EXPECT_FALSE(ok()) << "a protected area needs a password";
  QueuePasswordAccepted("secret", 3);
  Click(*dialog, kPasswordButton);
  EXPECT_TRUE(ok());

  Click(*dialog, kEraseBox);
  EXPECT_FALSE(ok()) << "ticked with an empty value";
  Type(*dialog, kPeriodEdit, "0");
  EXPECT_FALSE(ok());
  ClearByUser(*dialog, kPeriodEdit);
  Type(*dialog, kPeriodEdit, "9999");
  EXPECT_TRUE(ok());
  Click(*dialog, kMinutesRadio);
  Type(*dialog, kPeriodEdit, "999");
  EXPECT_TRUE(ok());
  Click(*dialog, kEraseBox);
  EXPECT_TRUE(ok()) << "unticked: erasure off";
}

}  // namespace
}  // namespace settings::testing
