// Start-up of the main dialog: the single-copy lock, discovery, the
// lock-state gate, the reads of the area table and the time status, the mode
// decision and the texts and controls it leaves.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "settings/tests/settings_dialog_fixture.h"
#include "single_copy/testing/lock_holder_process.h"
#include "ui/report_list.h"

namespace settings::testing {
namespace {

using orsel::fake::Fail;
using orsel::fake::Op;
using orsel::fake::Queue;
using orsel::fake::Returns;
using single_copy::testing::LockHolderProcess;
using ::testing::ElementsAre;
using ui::testing::StateOf;

// A drive folder of its own, named in this process's environment, as the
// library and the lock of the program read it.
class ScopedDriveFolder {
 public:
  ScopedDriveFolder() {
    char pattern[] = "/tmp/orsel-startup-test-XXXXXX";
    path_ = mkdtemp(pattern);
    if (const char* old = std::getenv("ORSEL_VDRIVE_DIR")) old_ = old;
    setenv("ORSEL_VDRIVE_DIR", path_.c_str(), 1);
  }
  ~ScopedDriveFolder() {
    if (old_) {
      setenv("ORSEL_VDRIVE_DIR", old_->c_str(), 1);
    } else {
      unsetenv("ORSEL_VDRIVE_DIR");
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);  // with the lock file the copies left
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::string> old_;
};

class SettingsStartupTest : public SettingsDialogTest {};

TEST_F(SettingsStartupTest, SecondCopyOnTheDriveFolderEndsAtOnceWithoutMessageOrLibraryCall) {
  ScopedDriveFolder folder;
  SettingsDialogEnvironment environment = Environment();
  environment.instanceLock.reset();  // the drive folder's own
  // The first copy runs with another home, as root's copy under pkexec does.
  LockHolderProcess firstCopy({"HOME=/nonexistent/other-home", "ORSEL_VDRIVE_DIR=" + folder.Path()});
  ASSERT_EQ(firstCopy.State(), "held");

  SettingsDialogPtr second(new SettingsDialog(environment));
  EXPECT_EQ(second->RunModal(), wxID_CANCEL);
  EXPECT_FALSE(second->IsShown());
  EXPECT_TRUE(recorder_.Boxes().empty());
  EXPECT_TRUE(orsel::fake::Calls().empty());
  second.reset();

  // Once the first copy has gone, the next one opens and holds the lock.
  firstCopy.Stop();
  Script({});
  SettingsDialogPtr third(new SettingsDialog(environment));
  third->Initialise();
  EXPECT_FALSE(third->Result().has_value());
  EXPECT_FALSE(orsel::fake::Calls().empty());
  LockHolderProcess fourth({"ORSEL_VDRIVE_DIR=" + folder.Path()});
  EXPECT_EQ(fourth.State(), "another copy");
}

// Where the lock cannot be had, the copy does not run: a box says why,
// naming the folder, and the program ends with status 1 before any call of
// the library.
TEST_F(SettingsStartupTest, ALockThatCannotBeHadEndsTheCopyWithItsReason) {
  ScopedDriveFolder folder;
  std::ofstream(folder.Path() + "/file") << "in the way";
  struct Case {
    const char* what;
    std::string drives;
    mode_t mode;
    std::string text;
  };
  const Case cases[] = {
      {"a folder others may write", folder.Path(), 0777,
       "ほかのユーザーも書き込めるため、このドライブフォルダーは使えません: " + folder.Path() +
           "\n直すには: chmod go-w '" + folder.Path() + "'"},
      {"a file on the way", folder.Path() + "/file/drives", 0700,
       "ドライブフォルダーをロックできません: " + folder.Path() + "/file/drives: Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(chmod(folder.Path().c_str(), c.mode), 0);
    recorder_.Clear();
    orsel::fake::Reset();
    SettingsDialogEnvironment environment = Environment();
    environment.instanceLock = single_copy::InstanceLockKey{c.drives, std::nullopt};
    SettingsDialogPtr dialog(new SettingsDialog(environment));
    EXPECT_EQ(dialog->RunModal(), wxID_CANCEL);
    ASSERT_EQ(recorder_.Boxes().size(), 1u);
    EXPECT_EQ(recorder_.Boxes()[0].text, Utf8(c.text));
    EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kError);
    EXPECT_EQ(static_cast<int>(dialog->ExitStatus()), 1);
    EXPECT_TRUE(orsel::fake::Calls().empty());
  }
  ASSERT_EQ(chmod(folder.Path().c_str(), 0700), 0);
}

TEST_F(SettingsStartupTest, FreeLockLetsTheDialogOpenAndRunModally) {
  Script({});
  SettingsDialogPtr dialog(new SettingsDialog(Environment()));
  bool shownWithTimer = false;
  recorder_.QueueDialog([&](wxDialog& shown) {
    shownWithTimer = &shown == dialog.get() && dialog->IsTimerRunning();
    return wxID_CANCEL;
  });
  EXPECT_EQ(dialog->RunModal(), wxID_CANCEL);
  EXPECT_TRUE(shownWithTimer);
  EXPECT_TRUE(recorder_.Boxes().empty());
}

// Which answer of the search ends start-up with which text is discovery's
// rule (device/tests/drive_discovery_test.cpp); here the dialog ends with
// its box, never shown, after the calls discovery made.
TEST_F(SettingsStartupTest, DiscoveryFailuresCloseWithTheirMessage) {
  struct Case {
    uint32_t count;
    uint32_t handle;
    std::string text;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {.count = 0, .handle = 1, .text = "Orselドライブが見つかりません。", .calls = {"ORSEL_SearchDevices"}},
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
    SettingsDialogPtr dialog(new SettingsDialog(Environment()));
    EXPECT_EQ(dialog->RunModal(), wxID_CANCEL);
    EXPECT_EQ(orsel::fake::CallNames(), c.calls);
    ASSERT_EQ(recorder_.Boxes().size(), 1u);
    EXPECT_EQ(recorder_.Boxes()[0].text, Utf8(c.text));
    EXPECT_EQ(recorder_.Boxes()[0].caption, "Settings");
    EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kWarning);
    EXPECT_TRUE(recorder_.DialogTitles().empty()) << "never shown";
    EXPECT_EQ(static_cast<int>(dialog->ExitStatus()), 0)
        << "only a chosen drive's absence ends with a status";
  }
}

// --drive N opens on that drive of the listing however many there are; a
// number past the listing ends with its box and status 4; without it, two
// drives still get the one-drive message.
TEST_F(SettingsStartupTest, ChosenDriveAmongTwo) {
  struct Case {
    const char* name;
    std::optional<uint32_t> drive;
    const char* box;  // nullptr: the dialog opens
    int exitStatus;
  };
  const Case cases[] = {
      {"--drive 1", 1, nullptr, 0},
      {"--drive 0", 0, nullptr, 0},
      {"--drive 2", 2, "その番号のドライブはありません: 2", 4},
      {"--drive 999999999", 999999999, "その番号のドライブはありません: 999999999", 4},
      {"no option", std::nullopt, "Orselドライブを１台のみ接続して下さい。", 0},
  };
  constexpr uint32_t kChosenHandle = 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    recorder_.Clear();
    Script({});
    Queue(Op::kSearchDevices, Returns(2));
    orsel::fake::SetDefault(Op::kGetDeviceHandle, Returns(kChosenHandle));
    SettingsDialogEnvironment environment = Environment();
    environment.drive = c.drive;
    SettingsDialogPtr dialog(new SettingsDialog(environment));
    dialog->Initialise();

    EXPECT_EQ(static_cast<int>(dialog->ExitStatus()), c.exitStatus);
    if (c.box == nullptr) {
      EXPECT_FALSE(dialog->Result().has_value());
      EXPECT_TRUE(recorder_.Boxes().empty());
      ASSERT_EQ(orsel::fake::CallsTo(Op::kGetDeviceHandle).size(), 1u);
      EXPECT_EQ(orsel::fake::CallsTo(Op::kGetDeviceHandle)[0].args, std::vector<uint32_t>{*c.drive});
      // The reads of start-up and of the clock go to the chosen drive's handle.
      ui::testing::Tick(*dialog);
      EXPECT_THAT(CallsSince(0), ::testing::Contains("ORSEL_GetAreaInfos"));
      for (const orsel::fake::Call& call : orsel::fake::Calls()) {
        if (call.op != Op::kSearchDevices && call.op != Op::kGetDeviceHandle) {
          EXPECT_EQ(call.args.at(0), kChosenHandle) << call.name;
        }
      }
    } else {
      EXPECT_EQ(dialog->Result(), wxID_CANCEL);
      EXPECT_EQ(orsel::fake::CallNames(), std::vector<std::string>{"ORSEL_SearchDevices"});
      ASSERT_EQ(recorder_.Boxes().size(), 1u);
      EXPECT_EQ(recorder_.Boxes()[0].text, Utf8(c.box));
      EXPECT_EQ(recorder_.Boxes()[0].caption, "Settings");
      EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kWarning);
    }
  }
}

TEST_F(SettingsStartupTest, FailedStatusReadShowsTheDeviceErrorAndCloses) {
  Queue(Op::kGetDeviceStatus, Fail(orsel::ErrorInfo::FromSense(0x02, 0x3A, 0x00)));
  SettingsDialogPtr dialog(new SettingsDialog(Environment()));
  EXPECT_EQ(dialog->RunModal(), wxID_CANCEL);
  EXPECT_THAT(orsel::fake::CallNames(), ElementsAre("ORSEL_SearchDevices", "ORSEL_GetDeviceHandle",
                                                    "ORSEL_GetDeviceStatus", "ORSEL_GetErrorInfo"));
  ASSERT_EQ(recorder_.Boxes().size(), 1u);
  EXPECT_EQ(recorder_.Boxes()[0].text, Utf8("SCSIコマンドのエラーが発生しました。\n\nSENSE: 02-3A-00"));
  EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kError);
}

// Each state's message and whether it closes are the gate's rule
// (settings/rules/tests); here the dialog closes or opens on it, reads nothing
// more when it closes, and opens a lost drive with its controls unusable.
TEST_F(SettingsStartupTest, LockStateGate) {
  struct Case {
    uint8_t lockByte;
    const char* message;  // nullptr: no message
    bool opens;
  };
  const Case cases[] = {
      {.lockByte = 0, .message = nullptr, .opens = true},
      {.lockByte = 0x43, .message = "パスワード認証して下さい。", .opens = false},  // other bits do not count
      {.lockByte = 5, .message = "Orselドライブが失われました。", .opens = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("lock byte " + std::to_string(c.lockByte));
    orsel::fake::Reset();
    recorder_.Clear();
    FakeDrive drive;
    drive.lockByte = c.lockByte;
    SettingsDialogPtr dialog = Open(drive);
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
    SettingsDialogPtr dialog(new SettingsDialog(Environment()));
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
  SettingsDialogPtr dialog = Open({.time = Time(0, orsel::TimeStatus::kClockInvalidBit)});
  EXPECT_FALSE(dialog->Result());
  EXPECT_EQ(BoxTexts(), std::vector<wxString>{Utf8("時刻が不正です。")});
  EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kWarning);
}

// Each box of start-up stands until it is closed, and the drive is read as
// it is after: a clock gone wrong while the lost-drive box stands gets its
// own box, and a period changed while the invalid-clock box stands is the one
// the erase controls show.
TEST_F(SettingsStartupTest, ADriveChangedWhileAStartUpBoxStandsIsShownAsItIsAfter) {
  Script({.lockByte = 5});
  recorder_.QueueAnswer([](const ui::testing::RecordedBox&) {
    orsel::fake::SetDefault(Op::kGetTimeStatus,
                            orsel::fake::Succeed(Time(0, orsel::TimeStatus::kClockInvalidBit)));
    return ui::MessageAnswer::kOk;
  });
  SettingsDialogPtr lost(new SettingsDialog(Environment()));
  lost->Initialise();
  EXPECT_FALSE(lost->Result());
  EXPECT_EQ(BoxTexts(),
            (std::vector<wxString>{Utf8("Orselドライブが失われました。"), Utf8("時刻が不正です。")}));
  lost.reset();

  orsel::fake::Reset();
  recorder_.Clear();
  Script({.time = Time(0, orsel::TimeStatus::kClockInvalidBit)});
  recorder_.QueueAnswer([](const ui::testing::RecordedBox&) {
    orsel::fake::SetDefault(Op::kGetTimeStatus, orsel::fake::Succeed(Time(3 * 86400)));
    return ui::MessageAnswer::kOk;
  });
  SettingsDialogPtr changed(new SettingsDialog(Environment()));
  changed->Initialise();
  EXPECT_EQ(BoxTexts(), std::vector<wxString>{Utf8("時刻が不正です。")});
  EXPECT_TRUE(StateOf(*changed, kEraseBox).ticked);
  EXPECT_TRUE(StateOf(*changed, kDaysRadio).ticked);
  EXPECT_EQ(changed->ControlText(kPeriodEdit), "3");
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
    SettingsDialogPtr dialog = Open({.table = c.table});
    EXPECT_EQ(StateOf(*dialog, kSetAreasButton).enabled, c.initialMode);
    EXPECT_EQ(dialog->ControlText(kTotalCapacityText), Utf8("合計容量 3840MB"));
  }
}

TEST_F(SettingsStartupTest, ControlsAfterStartUp) {
  SettingsDialogPtr dialog = Open();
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
  SettingsDialogPtr dialog = Open();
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
