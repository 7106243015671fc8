// OK: the initial setup of an unconfigured drive and the changes to a
// configured one.
#include "device/tests/key_bytes.h"
#include "settings/change_password_dialog.h"
#include "settings/tests/settings_dialog_fixture.h"
#include "ui/utf16.h"

namespace settings::testing {
namespace {

using orsel::ErrorInfo;
using orsel::KeyBytes;
using orsel::fake::Fail;
using orsel::fake::Op;
using orsel::fake::Queue;
using orsel::fake::Reply;
using orsel::fake::Succeed;
using ui::testing::ClearByUser;
using ui::testing::Click;
using ui::testing::Type;

const ErrorInfo kError31 = ErrorInfo::FromCode(31);
const char* const kNotUnlocked = "Orselがアンロック状態ではありません。";
const char* const kWrongCurrentPassword = "現在のパスワードが間違っています。";

uint32_t WrittenPeriod() {
  const std::vector<orsel::fake::Call> writes = orsel::fake::CallsTo(Op::kSetErasePeriod);
  return writes.empty() ? 0xDEADBEEF : writes.back().args.at(1);
}

const std::vector<std::string> kInitialSequence = {"SetAreaInfos",   "SetEncryptionInfo", "SetAuthInfo_L1",
                                                   "SetErasePeriod", "SetIdleLockPeriod", "ReconnectDevice"};

class SettingsInitialSetupTest : public SettingsDialogTest {
 protected:
  // An unconfigured drive, planned, with the password accepted.
  SettingsDialogPtr Prepared(const FakeDrive& drive = {.table = UnconfiguredTable()}) {
    SettingsDialogPtr dialog = Open(drive);
    PlanAreas(*dialog);
    QueuePasswordAccepted(Utf8("秘密pass"), 3);
    Click(*dialog, kPasswordButton);
    recorder_.Clear();
    return dialog;
  }
};

TEST_F(SettingsInitialSetupTest, WritesEverythingInOneSequence) {
  SettingsDialogPtr dialog = Prepared();
  Click(*dialog, kEraseBox);
  Type(*dialog, kPeriodEdit, "30");
  const std::size_t mark = Mark();
  Click(*dialog, kOkButton);
  EXPECT_EQ(OpsSince(mark), kInitialSequence);
  const auto& calls = orsel::fake::Calls();
  EXPECT_EQ(calls[mark + 1].args, (std::vector<uint32_t>{1, 0, 1, 0}));
  EXPECT_EQ(calls[mark + 2].args, (std::vector<uint32_t>{1, 1, 0, 3, 0, 0, 0}));
  EXPECT_EQ(calls[mark + 2].inputs.at(0), KeyBytes(u"秘密pass"));
  EXPECT_EQ(calls[mark + 3].args, (std::vector<uint32_t>{1, 2592000}));
  EXPECT_EQ(calls[mark + 4].args, (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(calls[mark + 5].args, (std::vector<uint32_t>{1}));
  EXPECT_TRUE(recorder_.Boxes().empty());
  EXPECT_EQ(dialog->Result(), wxID_OK);
}

// The period the controls hold reaches the drive; its rules are the form's
// (settings/rules/tests).
TEST_F(SettingsInitialSetupTest, ErasePeriods) {
  struct Case {
    std::string name;
    std::function<void(SettingsDialog&)> form;
    uint32_t seconds;
  };
  const Case cases[] = {
      {.name = "box left unticked", .form = [](SettingsDialog&) {}, .seconds = 0},
      {.name = "5 minutes",
       .form =
           [](SettingsDialog& d) {
             Click(d, kEraseBox);
             Click(d, kMinutesRadio);
             Type(d, kPeriodEdit, "5");
           },
       .seconds = 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    SettingsDialogPtr dialog = Prepared();
    c.form(*dialog);
    ASSERT_TRUE(dialog->IsControlEnabled(kOkButton));
    Click(*dialog, kOkButton);
    EXPECT_EQ(WrittenPeriod(), c.seconds);
    EXPECT_EQ(dialog->Result(), wxID_OK);
  }
}

// A drive whose unallocated first entry is typed as a protected area offers
// the period before planning, and planning unticks the box again: OK must
// then switch the erasure off, as the box shows, not write a value left
// behind in the form.
TEST_F(SettingsInitialSetupTest, PeriodLeftBehindByPlanningIsNotWritten) {
  orsel::AreaTable table = UnconfiguredTable();
  orsel::AreaEntry first = table.Entry(0);
  first.SetAreaType(0x40);
  table.SetEntry(0, first);
  SettingsDialogPtr dialog = Open({.table = table});
  Click(*dialog, kEraseBox);
  Type(*dialog, kPeriodEdit, "3");
  PlanAreas(*dialog);
  ASSERT_FALSE(dialog->IsTicked(kEraseBox));
  QueuePasswordAccepted(Utf8("pass"), 3);
  Click(*dialog, kPasswordButton);
  ASSERT_TRUE(dialog->IsControlEnabled(kOkButton));
  Click(*dialog, kOkButton);
  EXPECT_EQ(WrittenPeriod(), 0u);
  EXPECT_EQ(dialog->Result(), wxID_OK);
}

// Minutes typed before planning, on a drive whose unallocated entry is typed
// as a protected area; planning then shows the drive's period in days, and
// the days typed there are written, not the minutes left behind.
TEST_F(SettingsInitialSetupTest, APeriodShownInDaysLeavesNoMinutesBehind) {
  orsel::AreaTable table = UnconfiguredTable();
  orsel::AreaEntry first = table.Entry(0);
  first.SetAreaType(0x40);
  table.SetEntry(0, first);
  SettingsDialogPtr dialog = Open({.table = table, .time = Time(2592000)});
  Click(*dialog, kMinutesRadio);
  Type(*dialog, kPeriodEdit, "5");
  PlanAreas(*dialog);
  ASSERT_TRUE(dialog->IsTicked(kDaysRadio));
  ASSERT_EQ(dialog->ControlText(kPeriodEdit), "30");
  ClearByUser(*dialog, kPeriodEdit);
  Type(*dialog, kPeriodEdit, "2");
  QueuePasswordAccepted(Utf8("pass"), 3);
  Click(*dialog, kPasswordButton);
  ASSERT_TRUE(dialog->IsControlEnabled(kOkButton));
  Click(*dialog, kOkButton);
  EXPECT_EQ(WrittenPeriod(), 172800u);
}

// The form shows the drive's period rounded down (90,000 s as 1 day); the
// initial setup, left untouched, writes it to the second, as the form says.
TEST_F(SettingsInitialSetupTest, UntouchedPeriodIsWrittenToTheSecond) {
  SettingsDialogPtr dialog = Prepared({.table = UnconfiguredTable(), .time = Time(90000)});
  ASSERT_TRUE(dialog->IsTicked(kEraseBox)) << "planning showed the drive's period";
  ASSERT_EQ(dialog->ControlText(kPeriodEdit), "1");
  ASSERT_TRUE(dialog->IsControlEnabled(kOkButton));
  Click(*dialog, kOkButton);
  EXPECT_EQ(WrittenPeriod(), 90000u);
  EXPECT_EQ(dialog->Result(), wxID_OK);
}

// Where each failure stops the sequence is its rule (settings/rules/tests);
// here the first and the last step fail, and the dialog keeps what it needs
// for the next OK to start again.
TEST_F(SettingsInitialSetupTest, FirstFailureStopsAndTheNextOkStartsAgain) {
  struct Step {
    Op op;
    std::ptrdiff_t position;  // in kInitialSequence
  };
  const Step steps[] = {{Op::kSetAreaInfos, 0}, {Op::kSetIdleLockPeriod, 4}};
  for (const Step& failing : steps) {
    SCOPED_TRACE(orsel::fake::OpName(failing.op));
    orsel::fake::Reset();
    SettingsDialogPtr dialog = Prepared();
    Queue(failing.op, Fail(kError31));
    std::size_t mark = Mark();
    Click(*dialog, kOkButton);
    std::vector<std::string> expected(kInitialSequence.begin(),
                                      kInitialSequence.begin() + failing.position + 1);
    expected.push_back("GetErrorInfo");
    EXPECT_EQ(OpsSince(mark), expected);
    EXPECT_EQ(BoxTexts(), std::vector<wxString>{Utf8(ErrorText("ERROR: 31"))});
    EXPECT_FALSE(dialog->Result());
    EXPECT_FALSE(dialog->IsControlEnabled(kSetAreasButton)) << "the planned table is kept";

    mark = Mark();
    Click(*dialog, kOkButton);
    EXPECT_EQ(OpsSince(mark), kInitialSequence);
    EXPECT_EQ(orsel::fake::Calls()[mark].inputs.at(0).size(), 40u);
    EXPECT_EQ(dialog->Result(), wxID_OK);
  }
}

TEST_F(SettingsInitialSetupTest, FailingReconnectionStillCloses) {
  SettingsDialogPtr dialog = Prepared();
  Queue(Op::kReconnectDevice, Fail(kError31));
  Click(*dialog, kOkButton);
  EXPECT_TRUE(recorder_.Boxes().empty());
  EXPECT_EQ(dialog->Result(), wxID_OK);
}

class SettingsChangeTest : public SettingsDialogTest {
 protected:
  void ChangePassword(SettingsDialog& dialog, const wxString& current, const wxString& next, uint8_t limit) {
    QueuePasswordAccepted(next, limit, current);
    Click(dialog, kPasswordButton);
  }
};

// Which answer ends the changes how is the sequence's rule
// (settings/rules/tests/apply_settings_test.cpp); here each kind of ending
// shows its box, and the dialog closes or stays open.
TEST_F(SettingsChangeTest, ChangeSequences) {
  struct Case {
    std::string name;
    bool passwordChanged;
    std::vector<std::pair<Op, Reply>> script;
    std::vector<std::string> calls;
    std::vector<std::string> boxes;
    bool closes;
  };
  const std::vector<Case> cases = {
      {.name = "not unlocked",
       .passwordChanged = true,
       .script = {{Op::kGetDeviceStatus, Succeed(Status(3))}},
       .calls = {"GetDeviceStatus"},
       .boxes = {kNotUnlocked},
       .closes = true},
      {.name = "password and period",
       .passwordChanged = true,
       .script = {},
       .calls = {"GetDeviceStatus", "ChangeAuthInfo_L1", "SetErasePeriod"},
       .boxes = {},
       .closes = true},
      {.name = "current password refused",
       .passwordChanged = true,
       .script = {{Op::kChangeAuthInfoL1, Fail(ErrorInfo::FromSense(0x05, 0x74, 0x40))}},
       .calls = {"GetDeviceStatus", "ChangeAuthInfo_L1", "GetErrorInfo"},
       .boxes = {kWrongCurrentPassword},
       .closes = false},
      {.name = "refusal with sense key 2h is a device error",
       .passwordChanged = true,
       .script = {{Op::kChangeAuthInfoL1, Fail(ErrorInfo::FromSense(0x02, 0x74, 0x40))}},
       .calls = {"GetDeviceStatus", "ChangeAuthInfo_L1", "GetErrorInfo", "GetErrorInfo"},
       .boxes = {ErrorText("SENSE: 02-74-40")},
       .closes = false},
      {.name = "period write fails after the password change",
       .passwordChanged = true,
       .script = {{Op::kSetErasePeriod, Fail(kError31)}},
       .calls = {"GetDeviceStatus", "ChangeAuthInfo_L1", "SetErasePeriod", "GetErrorInfo"},
       .boxes = {ErrorText("ERROR: 31")},
       .closes = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    // A valid period from the drive: OK is enabled without a password change.
    SettingsDialogPtr dialog = Open({.time = Time(2592000)});
    if (c.passwordChanged) ChangePassword(*dialog, "old", "new", 7);
    recorder_.Clear();
    for (const auto& [op, reply] : c.script) Queue(op, reply);
    const std::size_t mark = Mark();
    Click(*dialog, kOkButton);
    EXPECT_EQ(OpsSince(mark), c.calls);
    std::vector<wxString> boxes;
    for (const std::string& text : c.boxes) boxes.push_back(Utf8(text));
    EXPECT_EQ(BoxTexts(), boxes);
    for (const ui::testing::RecordedBox& box : recorder_.Boxes()) {
      const bool deviceError = box.text.StartsWith("SCSI");
      EXPECT_EQ(box.icon, deviceError ? ui::MessageIcon::kError : ui::MessageIcon::kWarning);
    }
    EXPECT_EQ(dialog->Result(), c.closes ? std::optional<int>(wxID_OK) : std::nullopt);
    EXPECT_EQ(orsel::fake::UnusedReplyCount(), 0u);
  }
}

TEST_F(SettingsChangeTest, NewKeySecondCurrentKeyThird) {
  SettingsDialogPtr dialog = Open();
  ChangePassword(*dialog, "old", "new", 7);
  Click(*dialog, kOkButton);
  const std::vector<orsel::fake::Call> changes = orsel::fake::CallsTo(Op::kChangeAuthInfoL1);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].args, (std::vector<uint32_t>{1, 1, 0, 7, 0, 0, 0}));
  EXPECT_EQ(changes[0].inputs.at(0), KeyBytes(u"new"));
  EXPECT_EQ(changes[0].inputs.at(1), KeyBytes(u"old"));
}

TEST_F(SettingsChangeTest, WrongCurrentPasswordCorrectedInTheChangeDialog) {
  SettingsDialogPtr dialog = Open();
  ChangePassword(*dialog, "wrong", "new", 7);
  Queue(Op::kChangeAuthInfoL1, Fail(ErrorInfo::FromSense(0x05, 0x74, 0x40)));
  Click(*dialog, kOkButton);
  ASSERT_FALSE(dialog->Result());
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton)) << "the password change is still to be made";

  wxString shownCurrent;
  recorder_.QueueDialog([&](wxDialog& shown) {
    auto& change = dynamic_cast<ChangePasswordDialog&>(shown);
    shownCurrent = ui::FromUtf16(change.currentPassword.View());
    change.currentPassword.Assign(u"right");
    return wxID_OK;
  });
  Click(*dialog, kPasswordButton);
  EXPECT_EQ(shownCurrent, "wrong") << "the refused password is offered for correction";
  const std::size_t mark = Mark();
  Click(*dialog, kOkButton);
  EXPECT_EQ(OpsSince(mark),
            (std::vector<std::string>{"GetDeviceStatus", "ChangeAuthInfo_L1", "SetErasePeriod"}));
  EXPECT_EQ(orsel::fake::Calls()[mark + 1].inputs.at(1), KeyBytes(u"right"));
  EXPECT_EQ(dialog->Result(), wxID_OK);
}

// The form shows a drive's period rounded down to whole days or minutes;
// only a period the user touched is written as the form shows it. Which
// work on the controls touches them is the form's (settings/rules/tests);
// here the edit's own filling must not count as the user's typing.
TEST_F(SettingsChangeTest, UntouchedPeriodIsWrittenBackToTheSecond) {
  struct Case {
    std::string name;
    uint32_t drivePeriod;
    std::function<void(SettingsDialog&)> touch;
    uint32_t written;
  };
  auto untouched = [](SettingsDialog&) {};
  const Case cases[] = {
      {.name = "90,000 s untouched", .drivePeriod = 90000, .touch = untouched, .written = 90000},
      {.name = "90,000 s, same value typed again",
       .drivePeriod = 90000,
       .touch =
           [](SettingsDialog& d) {
             ClearByUser(d, kPeriodEdit);
             Type(d, kPeriodEdit, "1");
           },
       .written = 86400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    SettingsDialogPtr dialog = Open({.time = Time(c.drivePeriod)});
    ChangePassword(*dialog, "old", "new", 7);
    c.touch(*dialog);
    ASSERT_TRUE(dialog->IsControlEnabled(kOkButton));
    Click(*dialog, kOkButton);
    EXPECT_EQ(WrittenPeriod(), c.written);
    EXPECT_EQ(dialog->Result(), wxID_OK);
  }
}

// The refresh at start-up could not read the drive's period: the form shows
// erasure off, but the drive's period is whatever it is, and a password
// change leaves it so. Once the user works the erase controls, the form's
// period is written.
TEST_F(SettingsChangeTest, UnreadPeriodIsLeftAsTheDriveHoldsIt) {
  struct Case {
    std::string name;
    std::function<void(SettingsDialog&)> touch;
    std::vector<std::string> calls;
    uint32_t written;  // when there is a SetErasePeriod
  };
  const Case cases[] = {
      {.name = "password only",
       .touch = [](SettingsDialog&) {},
       .calls = {"GetDeviceStatus", "ChangeAuthInfo_L1"},
       .written = 0},
      {.name = "box ticked, 2 days typed",
       .touch =
           [](SettingsDialog& d) {
             Click(d, kEraseBox);
             Type(d, kPeriodEdit, "2");
           },
       .calls = {"GetDeviceStatus", "ChangeAuthInfo_L1", "SetErasePeriod"},
       .written = 172800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    Script({.time = Time(2592000)});
    Queue(Op::kGetTimeStatus, Succeed(Time(2592000)));  // start-up's own read
    Queue(Op::kGetTimeStatus, Fail(kError31));          // the refresh's
    SettingsDialogPtr dialog(new SettingsDialog(Environment()));
    dialog->Initialise();
    ASSERT_FALSE(dialog->IsTicked(kEraseBox));
    ChangePassword(*dialog, "old", "new", 7);
    c.touch(*dialog);
    recorder_.Clear();
    ASSERT_TRUE(dialog->IsControlEnabled(kOkButton));
    const std::size_t mark = Mark();
    Click(*dialog, kOkButton);
    EXPECT_EQ(OpsSince(mark), c.calls);
    if (c.calls.back() == "SetErasePeriod") {
      EXPECT_EQ(WrittenPeriod(), c.written);
    }
    EXPECT_TRUE(recorder_.Boxes().empty());
    EXPECT_EQ(dialog->Result(), wxID_OK) << "closes as after a write";
  }
}

// A configured, unlocked drive that lists no protected area: the erase
// controls are off and the drive's period was never read, yet clearing them
// enables OK. OK then writes no period: the drive keeps the one it holds, as
// a write nobody chose never switches a protection off.
TEST_F(SettingsChangeTest, NoProtectedAreaListedLeavesThePeriodAsTheDriveHoldsIt) {
  for (const uint32_t drivePeriod : {0u, 300u, 2592000u}) {
    SCOPED_TRACE(std::to_string(drivePeriod) + " s on the drive");
    orsel::fake::Reset();
    SettingsDialogPtr dialog = Open({.table = NormalAreaOnly(), .time = Time(drivePeriod)});
    ASSERT_FALSE(dialog->IsTicked(kEraseBox));
    ASSERT_FALSE(dialog->IsControlEnabled(kEraseBox));
    ASSERT_TRUE(dialog->IsControlEnabled(kOkButton));
    recorder_.Clear();
    const std::size_t mark = Mark();
    Click(*dialog, kOkButton);
    EXPECT_EQ(OpsSince(mark), std::vector<std::string>{"GetDeviceStatus"});
    EXPECT_TRUE(orsel::fake::CallsTo(Op::kSetErasePeriod).empty());
    EXPECT_TRUE(recorder_.Boxes().empty());
    EXPECT_EQ(dialog->Result(), wxID_OK);
  }
}

}  // namespace
}  // namespace settings::testing
