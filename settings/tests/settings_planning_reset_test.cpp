// Planning the two-area layout, and the area reset with its fallback.
#include "settings/tests/settings_dialog_fixture.h"
#include "ui/report_list.h"

namespace settings::testing {
namespace {

using orsel::ErrorInfo;
using orsel::fake::Fail;
using orsel::fake::Op;
using orsel::fake::Queue;
using orsel::fake::Reply;
using orsel::fake::Succeed;
using ui::testing::Click;

// Clicks the area buttons of a settings dialog on a fake drive and compares the boxes shown, the
// library calls made and the state left behind. Planning changes only the dialog's list, and the
// entries reach the drive when OK is clicked. The reset acts at once, after its question, and its
// path depends on the listed areas, the lock state and the replies of the drive. Replies are
// queued after the dialog has opened and calls are counted from a mark, which keeps start-up out
// of the results.
const ErrorInfo kSecurityRefusal = ErrorInfo::FromSense(0x05, 0x74, 0x00);
// Used for a failed status read: the reset stops there, shows the code in a box and leaves the
// dialog open.
const ErrorInfo kError31 = ErrorInfo::FromCode(31);
const char* const kResetQuestion = "領域設定を初期化しても良いですか？";
const char* const kNotUnlocked = "Orselがアンロック状態ではありません。";

class SettingsPlanningTest : public SettingsDialogTest {};

TEST_F(SettingsPlanningTest, PlansTwoEqualAreasAndSendsThemOnOk) {
  struct Case {
    uint64_t sectors;
    std::string question;
    std::vector<uint8_t> entries;  // as ORSEL_SetAreaInfos receives them
  };
  // Half of either drive is 3,932,160 sectors (3C0000h); the odd last sector
  // of the second lies in neither area.
  const std::vector<uint8_t> planned = {
      0x00, 0x41, 0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0x3C, 0, 0,
      0x40, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0x3C, 0, 0, 0, 0, 0, 0, 0, 0x3C, 0, 0,
  };
  // Both sizes expect the same bytes: 7864321 / 2 rounds down to 3932160, and at 2048 sectors per
  // MB that is 1920MB for each area.
  const Case cases[] = {
      {7864320, "通常領域 1920MB, 保護領域 1920MBで領域設定を行います。", planned},
      {7864321, "通常領域 1920MB, 保護領域 1920MBで領域設定を行います。", planned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sectors);
    // The fake keeps its calls from one round to the next; without the reset the second round
    // would find two kSetAreaInfos calls instead of one.
    orsel::fake::Reset();
    recorder_.Clear();
    SettingsDialogPtr dialog = Open({.table = UnconfiguredTable(c.sectors)});
    const std::size_t mark = Mark();
    PlanAreas(*dialog);
    ASSERT_EQ(recorder_.Boxes().size(), 1u);
    EXPECT_EQ(recorder_.Boxes()[0].text, Utf8(c.question));
    EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kInformation);
    EXPECT_EQ(recorder_.Boxes()[0].buttons, ui::MessageButtons::kYesNo);
    EXPECT_EQ(OpsSince(mark), std::vector<std::string>{"GetTimeStatus"}) << "only the refresh's period read";

    ui::ReportList* list = dialog->List(kAreaList);
    ASSERT_EQ(list->RowCount(), 2);
    EXPECT_EQ(list->CellText(0, 1), Utf8("通常領域"));
    EXPECT_EQ(list->CellText(0, 2), "1920MB");
    EXPECT_EQ(list->CellText(1, 0), "Disk2");
    EXPECT_EQ(list->CellText(1, 1), Utf8("保護領域"));
    EXPECT_EQ(list->CellText(1, 2), "1920MB");
    // The odd sector of the second drive is far less than 1MB, so it does not show here.
    EXPECT_EQ(dialog->ControlText(kFreeCapacityText), Utf8("空き容量 0MB"));
    EXPECT_FALSE(dialog->IsControlEnabled(kSetAreasButton));
    EXPECT_TRUE(dialog->IsControlEnabled(kPasswordButton));

    // Up to here nothing has been written. OK sends the plan after a password has been accepted.
    QueuePasswordAccepted("pw", 5);
    Click(*dialog, kPasswordButton);
    Click(*dialog, kOkButton);
    const std::vector<orsel::fake::Call> sent = orsel::fake::CallsTo(Op::kSetAreaInfos);
    ASSERT_EQ(sent.size(), 1u);
    // 40 is the length in bytes of the entries: two of 20 bytes each.
    EXPECT_EQ(sent[0].args, (std::vector<uint32_t>{1, 40, 0}));
    EXPECT_EQ(sent[0].inputs.at(0), c.entries);
    EXPECT_EQ(dialog->Result(), wxID_OK);
  }
}

TEST_F(SettingsPlanningTest, DecliningChangesNothing) {
  SettingsDialogPtr dialog = Open({.table = UnconfiguredTable()});
  const std::size_t mark = Mark();
  // Queued before the click, because the question is asked and answered within it.
  recorder_.QueueAnswer(ui::MessageAnswer::kNo);
  Click(*dialog, kSetAreasButton);
  EXPECT_TRUE(OpsSince(mark).empty());
  EXPECT_TRUE(dialog->IsControlEnabled(kSetAreasButton));
  EXPECT_EQ(dialog->List(kAreaList)->RowCount(), 1);
  EXPECT_EQ(dialog->List(kAreaList)->CellText(0, 1), Utf8("空き領域"));
  EXPECT_FALSE(dialog->IsControlEnabled(kPasswordButton));
  EXPECT_FALSE(dialog->IsControlEnabled(kOkButton)) << "nothing planned";
}

TEST_F(SettingsPlanningTest, PlannedRefreshShowsThePeriodTheDriveHolds) {
  // 2592000 / 86400 = 30 whole days, hence the days radio and "30" below. The planning refresh
  // reads the period again and fills controls that were disabled until a protected area was
  // listed.
  SettingsDialogPtr dialog = Open({.table = UnconfiguredTable(), .time = Time(2592000)});
  EXPECT_FALSE(dialog->IsControlEnabled(kEraseBox)) << "nothing protected listed yet";
  PlanAreas(*dialog);
  EXPECT_TRUE(dialog->IsTicked(kEraseBox));
  EXPECT_TRUE(dialog->IsTicked(kDaysRadio));
  EXPECT_EQ(dialog->ControlText(kPeriodEdit), "30");
}

class SettingsResetTest : public SettingsDialogTest {};

// Where each answer takes the reset, and which lock state refuses it, are
// the sequence's rules (settings/rules/tests/area_layout_test.cpp,
// lock_state_rules_test.cpp); here the dialog asks first, gives the sequence
// what its list showed, and shows each kind of ending.
TEST_F(SettingsResetTest, ResetSequences) {
  // One reset from click to end: `script` holds replies queued ahead of the drive's usual ones,
  // `calls` the exact order of library calls after the click, and `closes` whether the dialog ends
  // with wxID_OK or stays open.
  struct Case {
    std::string name;
    FakeDrive drive;
    std::vector<std::pair<Op, Reply>> script;
    std::vector<std::string> calls;
    std::vector<std::string> boxesAfterQuestion;
    bool closes;
  };
  // The usual start of a reset: the status is read first, since a lost drive skips the two period
  // calls and a locked protected area ends the reset before them.
  const std::vector<std::string> periodsOff = {"GetDeviceStatus", "SetErasePeriod", "SetIdleLockPeriod"};
  // Both lists are taken by value, so appending leaves `periodsOff` unchanged for the other cases.
  auto then = [](std::vector<std::string> first, std::vector<std::string> rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
  };
  const FakeDrive unprotected{.table = NormalAreaOnly()};
  // A queued reply serves one call. In the refusal case the first ResetAreaInfos fails and the
  // second gets the drive's usual success, which lets the sequence go on to ReconnectDevice.
  const std::vector<Case> cases = {
      {.name = "status read fails",
       .drive = {},
       .script = {{Op::kGetDeviceStatus, Fail(kError31)}},
       .calls = {"GetDeviceStatus", "GetErrorInfo"},
       .boxesAfterQuestion = {ErrorText("ERROR: 31")},
       .closes = false},
      {.name = "protected area, lock state 3",
       .drive = {},
       .script = {{Op::kGetDeviceStatus, Succeed(Status(3))}},
       .calls = {"GetDeviceStatus"},
       .boxesAfterQuestion = {kNotUnlocked},
       .closes = true},
      {.name = "unlocked",
       .drive = {},
       .script = {},
       .calls = then(periodsOff, {"ResetAreaInfos", "ReconnectDevice"}),
       .boxesAfterQuestion = {},
       .closes = true},
      {.name = "no protected area, lock state 3: no lock check",
       .drive = unprotected,
       .script = {{Op::kGetDeviceStatus, Succeed(Status(3))}},
       .calls = then(periodsOff, {"ResetAreaInfos", "ReconnectDevice"}),
       .boxesAfterQuestion = {},
       .closes = true},
      {.name = "lost drive: no period calls",
       .drive = {.lockByte = 5},
       .script = {},
       .calls = {"GetDeviceStatus", "ResetAreaInfos", "ReconnectDevice"},
       .boxesAfterQuestion = {},
       .closes = true},
      {.name = "refusal, unlocked: logout, clearing, second reset",
       .drive = {},
       .script = {{Op::kResetAreaInfos, Fail(kSecurityRefusal)}},
       .calls = then(periodsOff, {"ResetAreaInfos", "GetErrorInfo", "GetDeviceStatus", "Logout",
                                  "ClearEncryptionInfo", "ResetAreaInfos", "ReconnectDevice"}),
       .boxesAfterQuestion = {},
       .closes = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    SettingsDialogPtr dialog = Open(c.drive);
    // Opening a lost drive shows a box of its own, which would otherwise take the place of the
    // reset question at index 0.
    recorder_.Clear();
    // Queued only now, because opening the dialog also reads the device status and would use up a
    // reply meant for the reset.
    for (const auto& [op, reply] : c.script) Queue(op, reply);
    const std::size_t mark = Mark();
    Click(*dialog, kResetAreasButton);
    EXPECT_EQ(OpsSince(mark), c.calls);
    std::vector<wxString> boxes = {Utf8(kResetQuestion)};
    for (const std::string& text : c.boxesAfterQuestion) boxes.push_back(Utf8(text));
    EXPECT_EQ(BoxTexts(), boxes);
    EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kInformation);
    EXPECT_EQ(recorder_.Boxes()[0].buttons, ui::MessageButtons::kYesNo);
    // A refusal over the lock state closes the dialog with wxID_OK just as a finished reset does;
    // after a failed status read there is no result yet.
    EXPECT_EQ(dialog->Result(), c.closes ? std::optional<int>(wxID_OK) : std::nullopt);
    // Shows that each scripted reply was used, so the case without a lock check still read state 3
    // and went on regardless.
    EXPECT_EQ(orsel::fake::UnusedReplyCount(), 0u);
  }
}

TEST_F(SettingsResetTest, ArgumentsOfTheFallbackSequence) {
  SettingsDialogPtr dialog = Open();
  Queue(Op::kResetAreaInfos, Fail(kSecurityRefusal));
  const std::size_t mark = Mark();
  Click(*dialog, kResetAreasButton);
  std::vector<std::vector<uint32_t>> args;
  for (std::size_t i = mark; i < orsel::fake::Calls().size(); ++i)
    args.push_back(orsel::fake::Calls()[i].args);
  // In call order: status, erase period 0, idle lock period 0, reset, error info, status again,
  // logout, clearing, second reset, reconnect. Both resets pass the same arguments.
  EXPECT_EQ(args, (std::vector<std::vector<uint32_t>>{
                      {1, 36}, {1, 0}, {1, 0}, {1, 1, 0}, {1}, {1, 36}, {1}, {1, 1, 0}, {1, 1, 0}, {1}}));
}

TEST_F(SettingsResetTest, DecliningMakesNoCall) {
  SettingsDialogPtr dialog = Open();
  recorder_.QueueAnswer(ui::MessageAnswer::kNo);
  const std::size_t mark = Mark();
  Click(*dialog, kResetAreasButton);
  EXPECT_TRUE(OpsSince(mark).empty());
  // No result means that the dialog is still open.
  EXPECT_FALSE(dialog->Result());
}

// The drive is the same in both rounds and still unconfigured; only the list differs. Planning
// puts a protected area in it, so lock state 1 refuses the reset, while the unplanned list has
// none and the reset runs through.
TEST_F(SettingsResetTest, LockCheckAppliesAfterPlanning) {
  for (bool planned : {false, true}) {
    SCOPED_TRACE(planned ? "planned" : "not planned");
    orsel::fake::Reset();
    SettingsDialogPtr dialog = Open({.table = UnconfiguredTable()});
    if (planned) PlanAreas(*dialog);
    // Drops the planning question, so that index 0 is the reset question and index 1 the refusal.
    recorder_.Clear();
    // Has to follow both opening and planning, so that the reset is the one to receive this
    // status.
    Queue(Op::kGetDeviceStatus, Succeed(Status(1)));
    const std::size_t mark = Mark();
    Click(*dialog, kResetAreasButton);
    if (planned) {
      EXPECT_EQ(OpsSince(mark), std::vector<std::string>{"GetDeviceStatus"});
      EXPECT_EQ(BoxTexts(), (std::vector<wxString>{Utf8(kResetQuestion), Utf8(kNotUnlocked)}));
      EXPECT_EQ(recorder_.Boxes()[1].icon, ui::MessageIcon::kWarning);
    } else {
      EXPECT_EQ(OpsSince(mark),
                (std::vector<std::string>{"GetDeviceStatus", "SetErasePeriod", "SetIdleLockPeriod",
                                          "ResetAreaInfos", "ReconnectDevice"}));
    }
    EXPECT_EQ(dialog->Result(), wxID_OK);
  }
}

}  // namespace
}  // namespace settings::testing
