// Start-up of the main dialog: the single-instance lock, discovery, the
// lock-state gate, the reads of the area table and the time status, the mode
// decision and the texts and controls it leaves.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/stattext.h>

#include <cstdio>

#include "settings/tests/settings_dlg_fixture.h"
#include "ui/report_list.h"

extern char** environ;

namespace settings::testing {
namespace {

using orsel::fake::Fail;
using orsel::fake::Op;
using orsel::fake::Queue;
using orsel::fake::Returns;
using ::testing::ElementsAre;
using ui::testing::StateOf;

// A copy of the program holding the lock in a process of its own; it lets go
// when this object goes.
class InstanceLockHolder {
 public:
  InstanceLockHolder(const wxString& name, const wxString& directory) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::string program = ORSEL_INSTANCE_LOCK_HOLDER;
    std::string nameArg = name.utf8_string();
    std::string directoryArg = directory.utf8_string();
    char* argv[] = {program.data(), nameArg.data(), directoryArg.data(), nullptr};
    const bool spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    FILE* output = fdopen(fromChild[0], "r");
    char line[16] = {};
    held_ = spawned && std::fgets(line, sizeof line, output) != nullptr && std::string(line) == "held\n";
    std::fclose(output);
    if (!spawned) pid_ = 0;
  }
  ~InstanceLockHolder() {
    close(input_);
    if (pid_ != 0) waitpid(pid_, nullptr, 0);
  }
  bool Held() const { return held_; }

 private:
  pid_t pid_ = 0;
  int input_ = -1;
  bool held_ = false;
};

class SettingsStartupTest : public SettingsDlgTest {};

TEST_F(SettingsStartupTest, SecondCopyEndsAtOnceWithoutMessageOrLibraryCall) {
  SettingsDlgEnvironment environment = Environment();
  environment.instanceLockName += "-held";
  InstanceLockHolder firstCopy(environment.instanceLockName, environment.instanceLockDirectory);
  ASSERT_TRUE(firstCopy.Held());

  SettingsDlgPtr second(new CSettingsDlg(environment));
  EXPECT_EQ(second->RunModal(), wxID_CANCEL);
  EXPECT_FALSE(second->IsShown());
  EXPECT_TRUE(recorder_.Boxes().empty());
  EXPECT_TRUE(orsel::fake::Calls().empty());
  second.reset();

  // The first copy still holds its lock.
  SettingsDlgPtr third(new CSettingsDlg(environment));
  third->Initialise();
  EXPECT_EQ(third->Result(), wxID_CANCEL);
  EXPECT_TRUE(orsel::fake::Calls().empty());
}

TEST_F(SettingsStartupTest, FreeLockLetsTheDialogOpenAndRunModally) {
  Script({});
  SettingsDlgPtr dialog(new CSettingsDlg(Environment()));
  bool shownWithTimer = false;
  recorder_.QueueDialog([&](wxDialog& shown) {
    shownWithTimer = &shown == dialog.get() && dialog->IsTimerRunning();
    return wxID_CANCEL;
  });
  EXPECT_EQ(dialog->RunModal(), wxID_CANCEL);
  EXPECT_TRUE(shownWithTimer);
  EXPECT_TRUE(recorder_.Boxes().empty());
}

TEST_F(SettingsStartupTest, DiscoveryFailuresCloseWithTheirMessage) {
  struct Case {
    uint32_t count;
    uint32_t handle;
    std::string text;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {.count = 0, .handle = 1, .text = "Orselドライブが見つかりません。", .calls = {"ORSEL_SearchDevices"}},
      {.count = 2,
       .handle = 1,
       .text = "Orselドライブを１台のみ接続して下さい。",
       .calls = {"ORSEL_SearchDevices"}},
      {.count = 0xFFFFFFFF,
       .handle = 1,
       .text = "Orselドライブを１台のみ接続して下さい。",
       .calls = {"ORSEL_SearchDevices"}},
      {.count = 1,
       .handle = 0,
       .text = "Orselのデバイスハンドルが取得できませんでした。",
       .calls = {"ORSEL_SearchDevices", "ORSEL_GetDeviceHandle"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " count " + std::to_string(c.count));
    orsel::fake::Reset();
    recorder_.Clear();
    Queue(Op::kSearchDevices, Returns(c.count));
    Queue(Op::kGetDeviceHandle, Returns(c.handle));
    SettingsDlgPtr dialog(new CSettingsDlg(Environment()));
    EXPECT_EQ(dialog->RunModal(), wxID_CANCEL);
    EXPECT_EQ(orsel::fake::CallNames(), c.calls);
    ASSERT_EQ(recorder_.Boxes().size(), 1u);
    EXPECT_EQ(recorder_.Boxes()[0].text, Utf8(c.text));
    EXPECT_EQ(recorder_.Boxes()[0].caption, "Settings");
    EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kWarning);
    EXPECT_TRUE(recorder_.DialogTitles().empty()) << "never shown";
  }
}

TEST_F(SettingsStartupTest, FailedStatusReadShowsTheDeviceErrorAndCloses) {
  Queue(Op::kGetDeviceStatus, Fail(orsel::ErrorInfo::FromSense(0x02, 0x3A, 0x00)));
  SettingsDlgPtr dialog(new CSettingsDlg(Environment()));
  EXPECT_EQ(dialog->RunModal(), wxID_CANCEL);
  EXPECT_THAT(orsel::fake::CallNames(), ElementsAre("ORSEL_SearchDevices", "ORSEL_GetDeviceHandle",
                                                    "ORSEL_GetDeviceStatus", "ORSEL_GetErrorInfo"));
  ASSERT_EQ(recorder_.Boxes().size(), 1u);
  EXPECT_EQ(recorder_.Boxes()[0].text, Utf8("SCSIコマンドのエラーが発生しました。\n\nSENSE: 02-3A-00"));
  EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kError);
}

TEST_F(SettingsStartupTest, LockStateGate) {
  struct Case {
    uint8_t lockByte;
    const char* message;  // nullptr: no message
    bool opens;
  };
  const Case cases[] = {
      {.lockByte = 0, .message = nullptr, .opens = true},
      {.lockByte = 1, .message = nullptr, .opens = true},
      {.lockByte = 2, .message = "パスワード認証して下さい。", .opens = false},
      {.lockByte = 3, .message = "パスワード認証して下さい。", .opens = false},
      {.lockByte = 0x43, .message = "パスワード認証して下さい。", .opens = false},  // other bits do not count
      {.lockByte = 4, .message = nullptr, .opens = true},
      {.lockByte = 5, .message = "Orselドライブが失われました。", .opens = true},
      {.lockByte = 6, .message = nullptr, .opens = true},
      {.lockByte = 7, .message = nullptr, .opens = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("lock byte " + std::to_string(c.lockByte));
    orsel::fake::Reset();
    recorder_.Clear();
    FakeDrive drive;
    drive.lockByte = c.lockByte;
    SettingsDlgPtr dialog = Open(drive);
    EXPECT_EQ(dialog->Result().has_value(), !c.opens);
    std::vector<wxString> expected;
    if (c.message) expected.push_back(Utf8(c.message));
    EXPECT_EQ(BoxTexts(), expected);
    for (const ui::testing::RecordedBox& box : recorder_.Boxes())
      EXPECT_EQ(box.icon, ui::MessageIcon::kWarning);
    if (!c.opens) {
      EXPECT_EQ(orsel::fake::CallsTo(Op::kGetAreaInfos).size(), 0u);
      EXPECT_EQ(orsel::fake::CallsTo(Op::kGetTimeStatus).size(), 0u);
      continue;
    }
    EXPECT_TRUE(dialog->IsTimerRunning());
    // A lost drive leaves the password and auto-erase controls unusable.
    const bool lost = c.lockByte == 5;
    EXPECT_EQ(StateOf(*dialog, kPasswordButton).enabled, !lost);
    EXPECT_EQ(StateOf(*dialog, kEraseBox).enabled, !lost);
  }
}

TEST_F(SettingsStartupTest, FailedAreaOrTimeReadLeavesAHalfInitialisedDialogWithOkDisabled) {
  struct Case {
    Op failing;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {Op::kGetAreaInfos,
       {"ORSEL_SearchDevices", "ORSEL_GetDeviceHandle", "ORSEL_GetDeviceStatus", "ORSEL_GetAreaInfos",
        "ORSEL_GetErrorInfo"}},
      {Op::kGetTimeStatus,
       {"ORSEL_SearchDevices", "ORSEL_GetDeviceHandle", "ORSEL_GetDeviceStatus", "ORSEL_GetAreaInfos",
        "ORSEL_GetTimeStatus", "ORSEL_GetErrorInfo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(orsel::fake::OpName(c.failing));
    orsel::fake::Reset();
    recorder_.Clear();
    Script({.table = UnconfiguredTable()});
    Queue(c.failing, Fail(orsel::ErrorInfo::FromCode(31)));
    SettingsDlgPtr dialog(new CSettingsDlg(Environment()));
    dialog->Initialise();
    EXPECT_FALSE(dialog->Result()) << "stays open";
    EXPECT_EQ(orsel::fake::CallNames(), c.calls);
    EXPECT_EQ(BoxTexts(), std::vector<wxString>{Utf8("SCSIコマンドのエラーが発生しました。\n\nERROR: 31")});

    EXPECT_EQ(dialog->List(kAreaList)->ColumnCount(), 3);
    EXPECT_EQ(dialog->List(kAreaList)->RowCount(), 0);
    EXPECT_EQ(dialog->ControlText(kTotalCapacityText), Utf8("合計容量 xxxxx MB"));
    EXPECT_EQ(dialog->ControlText(kFreeCapacityText), Utf8("空き容量 xxxxx MB"));
    EXPECT_EQ(dialog->ControlText(kComputerClockText), "");
    EXPECT_EQ(dialog->ControlText(kDriveClockText), "");
    EXPECT_FALSE(dialog->IsTimerRunning());
    // Planning stays off even on an unconfigured drive.
    for (int id : {kSetAreasButton, kPasswordButton, kEraseBox, kDaysRadio, kMinutesRadio, kPeriodEdit})
      EXPECT_FALSE(dialog->IsControlEnabled(id)) << id;
    for (int id : {kSetClockButton, kResetAreasButton, kCancelButton})
      EXPECT_TRUE(dialog->IsControlEnabled(id)) << id;
    // Left enabled, OK would write an erase period of 0 nobody saw.
    EXPECT_FALSE(dialog->IsControlEnabled(kOkButton));
  }
}

TEST_F(SettingsStartupTest, InvalidDriveClockWarnsOnceAndTheDialogOpens) {
  SettingsDlgPtr dialog = Open({.time = Time(0, orsel::TimeStatus::kClockInvalidBit)});
  EXPECT_FALSE(dialog->Result());
  EXPECT_EQ(BoxTexts(), std::vector<wxString>{Utf8("時刻が不正です。")});
  EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kWarning);
}

TEST_F(SettingsStartupTest, CapacityAndModeDecision) {
  struct Case {
    orsel::AreaTable table;
    bool initialMode;
  };
  orsel::AreaTable noEntriesButUnallocated = UnconfiguredTable();
  noEntriesButUnallocated.SetDataLength(10);
  orsel::AreaTable unallocatedSecond = ConfiguredTable();
  unallocatedSecond.SetEntry(1, Entry(0x40, orsel::AreaEntry::kUnallocated));
  const Case cases[] = {
      {.table = UnconfiguredTable(), .initialMode = true},
      {.table = noEntriesButUnallocated,
       .initialMode = true},  // the first entry decides, whatever dataLength says
      {.table = ConfiguredTable(), .initialMode = false},
      {.table = unallocatedSecond, .initialMode = false},
  };
  for (const Case& c : cases) {
    orsel::fake::Reset();
    SettingsDlgPtr dialog = Open({.table = c.table});
    EXPECT_EQ(StateOf(*dialog, kSetAreasButton).enabled, c.initialMode);
    EXPECT_EQ(dialog->ControlText(kTotalCapacityText), Utf8("合計容量 3840MB"));
  }
}

TEST_F(SettingsStartupTest, ControlsAfterStartUp) {
  SettingsDlgPtr dialog = Open();
  ui::ReportList* list = dialog->List(kAreaList);
  ASSERT_EQ(list->ColumnCount(), 3);
  EXPECT_EQ(list->Heading(0), Utf8("ディスク"));
  EXPECT_EQ(list->Heading(1), Utf8("タイプ"));
  EXPECT_EQ(list->Heading(2), Utf8("容量"));
  EXPECT_EQ(dialog->ControlText(kComputerClockText), "") << "until the first tick";
  EXPECT_EQ(dialog->ControlText(kDriveClockText), "");
  for (int id : {kSetClockButton, kResetAreasButton, kCancelButton})
    EXPECT_TRUE(dialog->IsControlEnabled(id));
  EXPECT_EQ(StateOf(*dialog, kPeriodEdit).typingLimit, 4u);
  EXPECT_TRUE(dialog->GetIcon().IsOk());
  EXPECT_EQ(dialog->GetTitle(), Utf8("Orsel設定"));
}

TEST_F(SettingsStartupTest, AboutItemOpensTheAboutBoxAndLeavesTheDialogAsItWas) {
  SettingsDlgPtr dialog = Open();
  const std::size_t mark = Mark();
  wxString versionText;
  recorder_.QueueDialog([&](wxDialog& about) {
    for (wxWindow* child : about.GetChildren()) {
      if (auto* label = dynamic_cast<wxStaticText*>(child)) versionText = label->GetLabelText();
    }
    return wxID_OK;
  });
  ui::testing::ChooseAboutItem(*dialog);
  EXPECT_EQ(recorder_.DialogTitles(), std::vector<wxString>{Utf8("バージョン情報 Settings")});
  EXPECT_EQ(versionText, "Settings Version 1.0");
  EXPECT_FALSE(dialog->Result());
  EXPECT_TRUE(CallsSince(mark).empty());
}

}  // namespace
}  // namespace settings::testing
