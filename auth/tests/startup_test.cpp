// Start-up: discovery, the lock-state gate, the remaining-time caption and
// the password edit with its button.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <optional>
#include <string>

#include "auth/tests/auth_dialog_fixture.h"
#include "ui/limited_edit.h"
#include "ui/utf16.h"

namespace auth::testing {
namespace {

using orsel::ErrorInfo;
using orsel::fake::Op;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ui::testing::StateOf;

// The calls of a start-up that stops at the lock state. A drive that passes the gate is also asked
// for its time.
const std::vector<std::string> kDiscoveryCalls = {"ORSEL_SearchDevices", "ORSEL_GetDeviceHandle",
                                                  "ORSEL_GetDeviceStatus"};

// One lock state and what start-up makes of it: a refusal box and a closed dialog, or an open
// dialog and no box.
struct GateCase {
  uint8_t lockState;
  const char* refusal;  // nullptr: the dialog opens
};

// Which state is refused with which text is the gate's rule
// (auth/rules/tests); here one refusal and one opening show what the dialog
// makes of it.
const GateCase kGateCases[] = {
    {0, "認証の必要はありません。"},
    {3, nullptr},
};

TEST_F(AuthDialogTest, LockStateGateRefusesOrOpens) {
  for (const GateCase& c : kGateCases) {
    // The state is widened to int because a uint8_t would be streamed as a character.
    SCOPED_TRACE(::testing::Message() << "lockState " << int{c.lockState});
    ResetScript();
    // A time reply is scripted for the refused state as well, so the call list, not a missing
    // reply, shows that the time was not read.
    ScriptDrive(c.lockState, orsel::fake::Succeed(TimeWithCounters(86400, 0)));

    // Unlike OpenOnLockedDrive, Open leaves the start-up calls in the log, and the checks below
    // depend on that.
    AuthDialogPtr dialog = Open();

    if (c.refusal) {
      EXPECT_EQ(dialog->Result(), wxID_CANCEL);
      EXPECT_FALSE(dialog->IsTimerRunning());
      ASSERT_EQ(recorder_.Boxes().size(), 1u);
      EXPECT_EQ(recorder_.Boxes()[0].text, ui::FromUtf8(c.refusal));
      EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kWarning);
      EXPECT_EQ(recorder_.Boxes()[0].buttons, ui::MessageButtons::kOk);
      EXPECT_EQ(recorder_.Boxes()[0].caption, "Auth");
      EXPECT_THAT(orsel::fake::CallNames(), ElementsAreArray(kDiscoveryCalls))
          << "no time read after a refusal";
    } else {
      EXPECT_FALSE(dialog->Result().has_value());
      EXPECT_TRUE(dialog->IsTimerRunning());
      EXPECT_TRUE(recorder_.Boxes().empty());
      EXPECT_THAT(orsel::fake::CallNames(), ElementsAre("ORSEL_SearchDevices", "ORSEL_GetDeviceHandle",
                                                        "ORSEL_GetDeviceStatus", "ORSEL_GetTimeStatus"));
    }
  }
}

TEST_F(AuthDialogTest, OpenDialogStartsEmptyWithTheButtonOff) {
  AuthDialogPtr dialog = OpenOnLockedDrive();
  EXPECT_EQ(StateOf(*dialog, kDeviceTimeText).text, "") << "layout placeholder left";
  EXPECT_EQ(StateOf(*dialog, kRemainingTimeText).text, "") << "layout placeholder left";
  EXPECT_EQ(StateOf(*dialog, kRemainingTimeCaption).text, ui::FromUtf8("残り時間"));
  EXPECT_EQ(StateOf(*dialog, kPasswordEdit).text, "");
  // The limit counts UTF-16 units, not characters; TypingStopsAt32Utf16Units shows the difference.
  EXPECT_EQ(StateOf(*dialog, kPasswordEdit).typingLimit, 32u);
  EXPECT_TRUE(dialog->Edit(kPasswordEdit)->HasFlag(wxTE_PASSWORD));
  EXPECT_FALSE(StateOf(*dialog, kAuthenticateButton).enabled);
  EXPECT_TRUE(StateOf(*dialog, kCancelButton).enabled);
  EXPECT_EQ(dialog->GetTitle(), ui::FromUtf8("Orselパスワード認証"));
  // An ASSERT, so that the width is asked only of a valid icon.
  ASSERT_TRUE(dialog->GetIcon().IsOk());
  EXPECT_EQ(dialog->GetIcon().GetWidth(), 32);
}

TEST_F(AuthDialogTest, StartUpReadsWithTheDiscoveredHandle) {
  ScriptLockedDrive();
  AuthDialogPtr dialog = Open();
  // The handle is asked for by the drive's number in the listing, 0 for the first. The later reads
  // take the handle that came back, not this number.
  EXPECT_EQ(orsel::fake::CallsTo(Op::kGetDeviceHandle)[0].args, std::vector<uint32_t>{0});
  EXPECT_EQ(orsel::fake::CallsTo(Op::kGetDeviceStatus)[0].args, (std::vector<uint32_t>{kHandle, 36}));
  EXPECT_EQ(orsel::fake::CallsTo(Op::kGetTimeStatus)[0].args, (std::vector<uint32_t>{kHandle, 28, 0}));
}

// The gate closes before the dialog is ever shown; a drive that passes it
// gets the dialog, and Cancel ends it.
TEST_F(AuthDialogTest, RunModalShowsTheDialogOnlyPastTheGate) {
  // State 4 is an unlocked drive, which the gate refuses because there is nothing to authenticate.
  ScriptDrive(4, orsel::fake::Succeed(TimeWithCounters(0, 0)));
  {
    // The block ends the refused dialog before the drive is scripted again for the second one.
    AuthDialogPtr refused(new AuthDialog());
    EXPECT_EQ(refused->RunModal(), wxID_CANCEL);
  }
  // No title was recorded, so the refusal came without the dialog being shown, not by closing it
  // afterwards.
  EXPECT_TRUE(recorder_.DialogTitles().empty());

  ScriptLockedDrive();
  // The callback takes the user's part while the dialog is shown. The cast throws if something
  // other than a TemplateDialog turns up, and -1 stands for a Cancel press that left no result, so
  // neither can pass for wxID_CANCEL.
  recorder_.QueueDialog([](wxDialog& shown) {
    auto& dialog = dynamic_cast<ui::TemplateDialog&>(shown);
    ui::testing::Click(dialog, kCancelButton);
    return dialog.Result().value_or(-1);
  });
  AuthDialogPtr opened(new AuthDialog());
  EXPECT_EQ(opened->RunModal(), wxID_CANCEL);
  EXPECT_THAT(recorder_.DialogTitles(), ElementsAre(ui::FromUtf8("Orselパスワード認証")));
  EXPECT_FALSE(opened->IsTimerRunning()) << "closing ends the timer";
}

// One way for discovery to fail. An empty optional leaves that call to the fake's default, so a
// row names just the answer that goes wrong.
struct DiscoveryCase {
  const char* name;
  std::optional<uint32_t> deviceCount;
  std::optional<ORSEL_HANDLE> handle;
  std::optional<ErrorInfo> statusError;
  const char* text;
  ui::MessageIcon icon;
  // The list ends where start-up gave up: with no drive there is no handle to ask for, while a
  // failed status read is followed by a read of its error record.
  std::vector<std::string> calls;
};

// Which answer of the search ends start-up with which text is discovery's
// rule (device/tests/drive_discovery_test.cpp); here a warning and a device
// error each end the dialog with its box, never shown.
TEST_F(AuthDialogTest, DiscoveryFailuresCloseWithTheirMessage) {
  const DiscoveryCase cases[] = {
      {.name = "no drive",
       .deviceCount = 0,
       .handle = {},
       .statusError = {},
       .text = "Orselドライブが見つかりません。",
       .icon = ui::MessageIcon::kWarning,
       .calls = {"ORSEL_SearchDevices"}},
      {.name = "status read fails",
       .deviceCount = {},
       .handle = {},
       .statusError = ErrorInfo::FromSense(0x02, 0x3A, 0x00),
       .text = "SCSIコマンドのエラーが発生しました。\n\nSENSE: 02-3A-00",
       .icon = ui::MessageIcon::kError,
       .calls = {"ORSEL_SearchDevices", "ORSEL_GetDeviceHandle", "ORSEL_GetDeviceStatus",
                 "ORSEL_GetErrorInfo"}},
  };
  for (const DiscoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScript();
    // In the "status read fails" row neither the count nor the handle is queued; the defaults have
    // to supply a drive for the status read to be reached.
    if (c.deviceCount) orsel::fake::Queue(Op::kSearchDevices, orsel::fake::Returns(*c.deviceCount));
    if (c.handle) orsel::fake::Queue(Op::kGetDeviceHandle, orsel::fake::Returns(*c.handle));
    if (c.statusError) orsel::fake::Queue(Op::kGetDeviceStatus, orsel::fake::Fail(*c.statusError));

    AuthDialogPtr dialog = Open();

    EXPECT_EQ(dialog->Result(), wxID_CANCEL);
    EXPECT_FALSE(dialog->IsTimerRunning());
    ASSERT_EQ(recorder_.Boxes().size(), 1u);
    EXPECT_EQ(recorder_.Boxes()[0].text, ui::FromUtf8(c.text));
    EXPECT_EQ(recorder_.Boxes()[0].icon, c.icon);
    EXPECT_EQ(recorder_.Boxes()[0].buttons, ui::MessageButtons::kOk);
    EXPECT_EQ(recorder_.Boxes()[0].caption, "Auth");
    EXPECT_EQ(orsel::fake::CallNames(), c.calls);
    // Zero here although start-up failed: only a drive number past the listing gives another
    // status, as ChosenDriveAmongTwo shows.
    EXPECT_EQ(static_cast<int>(dialog->ExitStatus()), 0)
        << "only a chosen drive's absence ends with a status";
  }
}

// --drive N opens on that drive of the listing however many there are; a
// number past the listing ends with its box and status 4; without it, two
// drives still get the one-drive message.
TEST_F(AuthDialogTest, ChosenDriveAmongTwo) {
  // The drive is optional because 0 is a real choice: "--drive 0" opens the first of two drives,
  // while std::nullopt refuses the same pair with a box.
  struct Case {
    const char* name;
    std::optional<uint32_t> drive;
    const char* box;  // nullptr: the dialog opens
    int exitStatus;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"--drive 1",
       1,
       nullptr,
       0,
       {"ORSEL_SearchDevices", "ORSEL_GetDeviceHandle", "ORSEL_GetDeviceStatus", "ORSEL_GetTimeStatus"}},
      {"--drive 0",
       0,
       nullptr,
       0,
       {"ORSEL_SearchDevices", "ORSEL_GetDeviceHandle", "ORSEL_GetDeviceStatus", "ORSEL_GetTimeStatus"}},
      {"--drive 2", 2, "その番号のドライブはありません: 2", 4, {"ORSEL_SearchDevices"}},
      {"no option", std::nullopt, "Orselドライブを１台のみ接続して下さい。", 0, {"ORSEL_SearchDevices"}},
  };
  // Given for whichever drive is asked for, so a later call that does not use the discovered
  // handle stands out. That the right drive was asked for is checked on the argument of
  // ORSEL_GetDeviceHandle.
  constexpr ORSEL_HANDLE kChosenHandle = 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScript();
    // Two drives are numbered 0 and 1, so 2 is the first number past the listing.
    orsel::fake::Queue(Op::kSearchDevices, orsel::fake::Returns(2));
    // These are defaults, not queued replies, because the refused rows end after the search and
    // never ask for a handle or a status.
    orsel::fake::SetDefault(Op::kGetDeviceHandle, orsel::fake::Returns(kChosenHandle));
    orsel::fake::SetDefault(Op::kGetDeviceStatus, orsel::fake::Succeed(StatusWithLockState(3)));

    AuthDialogPtr dialog = Open(c.drive);

    EXPECT_EQ(orsel::fake::CallNames(), c.calls);
    EXPECT_EQ(static_cast<int>(dialog->ExitStatus()), c.exitStatus);
    if (c.box == nullptr) {
      EXPECT_FALSE(dialog->Result().has_value());
      EXPECT_TRUE(recorder_.Boxes().empty());
      ASSERT_EQ(orsel::fake::CallsTo(Op::kGetDeviceHandle).size(), 1u);
      // Reading c.drive relies on the table: both rows without a box carry a number. A row that
      // opens with std::nullopt would need a check of its own.
      EXPECT_EQ(orsel::fake::CallsTo(Op::kGetDeviceHandle)[0].args, std::vector<uint32_t>{*c.drive});
      // Every read after it goes to the chosen drive's handle, the authentication too.
      ui::testing::Type(*dialog, kPasswordEdit, "pw");
      ui::testing::Click(*dialog, kAuthenticateButton);
      // Without this the loop below could pass with no authentication in the log at all.
      ASSERT_FALSE(orsel::fake::CallsTo(Op::kAuthenticate).empty());
      for (const orsel::fake::Call& call : orsel::fake::Calls()) {
        // These two calls come before there is a handle, so their arguments cannot hold it. For
        // the others it is the first argument.
        if (call.op != Op::kSearchDevices && call.op != Op::kGetDeviceHandle) {
          EXPECT_EQ(call.args.at(0), kChosenHandle) << call.name;
        }
      }
    } else {
      EXPECT_EQ(dialog->Result(), wxID_CANCEL);
      EXPECT_FALSE(dialog->IsTimerRunning());
      ASSERT_EQ(recorder_.Boxes().size(), 1u);
      EXPECT_EQ(recorder_.Boxes()[0].text, ui::FromUtf8(c.box));
      EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kWarning);
      EXPECT_EQ(recorder_.Boxes()[0].caption, "Auth");
    }
  }
}

// The reply to the single time read of start-up, and the caption it must leave for as long as the
// dialog lives.
struct CaptionCase {
  const char* name;
  orsel::fake::Reply atStart;
  const char* caption;
};

TEST_F(AuthDialogTest, RemainingTimeCaptionIsDecidedOnceAtStartUp) {
  // The period decides, not the expired bit: a period of 0 empties the caption even when the bit
  // is set. A failed read tells nothing about the period, and the caption then stays.
  const CaptionCase cases[] = {
      {"erasure off", orsel::fake::Succeed(TimeWithCounters(0, 0)), ""},
      {"erasure off although expired",
       orsel::fake::Succeed(TimeWithCounters(0, 0, orsel::TimeStatus::kExpiredBit)), ""},
      {"erasure on", orsel::fake::Succeed(TimeWithCounters(60, 0)), "残り時間"},
      {"time read fails", orsel::fake::Fail(ErrorInfo::FromCode(31)), "残り時間"},
  };
  for (const CaptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScript();
    ScriptDrive(3, c.atStart);
    AuthDialogPtr dialog = Open();
    EXPECT_EQ(StateOf(*dialog, kRemainingTimeCaption).text, ui::FromUtf8(c.caption));
    EXPECT_TRUE(recorder_.Boxes().empty()) << "time read failures are silent";
    // The failure is not looked up either, so no error read appears in the log.
    EXPECT_TRUE(orsel::fake::CallsTo(Op::kGetErrorInfo).empty());

    // No tick changes it again.
    orsel::fake::Queue(Op::kGetTimeStatus, orsel::fake::Succeed(TimeWithCounters(0, 0)));
    // One tick reports erasure off and the next reports it on. A caption that followed the ticks
    // would differ from the expected one after the second tick in the "erasure off" rows.
    orsel::fake::Queue(Op::kGetTimeStatus, orsel::fake::Succeed(TimeWithCounters(60, 0)));
    ui::testing::Tick(*dialog);
    ui::testing::Tick(*dialog);
    EXPECT_EQ(StateOf(*dialog, kRemainingTimeCaption).text, ui::FromUtf8(c.caption));
  }
}

TEST_F(AuthDialogTest, ButtonFollowsTheEditText) {
  AuthDialogPtr dialog = OpenOnLockedDrive();
  ui::testing::Type(*dialog, kPasswordEdit, "p");
  EXPECT_TRUE(StateOf(*dialog, kAuthenticateButton).enabled);
  // The text is now "pw"; a second change must not switch the button off again.
  ui::testing::Type(*dialog, kPasswordEdit, "w");
  EXPECT_TRUE(StateOf(*dialog, kAuthenticateButton).enabled);
  // Going back to an empty text turns the button off, so it follows the current text and not
  // merely the first key typed.
  ui::testing::ClearByUser(*dialog, kPasswordEdit);
  EXPECT_FALSE(StateOf(*dialog, kAuthenticateButton).enabled);
  // Pasted text has to count like typed text.
  ui::testing::Paste(*dialog, kPasswordEdit, "secret");
  EXPECT_TRUE(StateOf(*dialog, kAuthenticateButton).enabled);
  // The log was already empty after opening, so a call found here would come from the edits above.
  EXPECT_TRUE(orsel::fake::Calls().empty()) << "typing reaches no drive";
}

TEST_F(AuthDialogTest, TypingStopsAt32Utf16Units) {
  AuthDialogPtr dialog = OpenOnLockedDrive();
  // 40 units are offered and the first 32 are kept.
  ui::testing::Type(*dialog, kPasswordEdit, wxString('x', 40));
  EXPECT_EQ(StateOf(*dialog, kPasswordEdit).text, wxString('x', 32));

  ui::testing::ClearByUser(*dialog, kPasswordEdit);
  // 31 units leave no room for a character that takes two.
  ui::testing::Type(*dialog, kPasswordEdit, wxString('y', 31) + wxString::FromUTF8("\xF0\x9F\x94\x91") + "z");
  // After 31 units the two-unit character would make 33 and is dropped whole, not cut to half a
  // surrogate pair. Typing goes on, and "z" takes the last free unit, the 32nd.
  EXPECT_EQ(StateOf(*dialog, kPasswordEdit).text, wxString('y', 31) + "z");
}

}  // namespace
}  // namespace auth::testing
