// The password button: which dialog it opens with what, what it takes back,
// and the refusal on a drive with a level-2 password.
#include "device/tests/key_bytes.h"
#include "settings/change_password_dialog.h"
#include "settings/set_password_dialog.h"
#include "settings/tests/settings_dialog_fixture.h"
#include "ui/utf16.h"

namespace settings::testing {
namespace {

using orsel::KeyBytes;
using ui::testing::Click;

// Presses the password button of a settings dialog that runs on a fake drive, with scripted
// handlers standing in for the modal password dialogs. A test queues a handler first and clicks
// after; the handler notes what the dialog was filled with, types new values and returns OK or
// cancel. Whether those values were kept shows in the next opening and, once OK is clicked, in the
// call the fake library recorded. An Opened carries the noted values out and, for the change
// dialog, the typed ones in.
struct Opened {
  wxString current, password;
  uint8_t retryLimit = 0;
};

class SettingsPasswordButtonTest : public SettingsDialogTest {
 protected:
  // Answers the next set-password dialog with `result`, after noting what it
  // was opened with and putting `typed` in.
  void QueueSetDialog(Opened& opened, int result, const wxString& typed = {}, uint8_t limit = 0) {
    // The handler runs at the later click, not here: `opened` is held by reference and must
    // outlive that click, while the typed values are copied because the arguments may be
    // temporaries.
    recorder_.QueueDialog([&opened, result, typed, limit](wxDialog& shown) {
      // The cast to a reference throws if another kind of dialog opens, so it also checks which
      // dialog the button chose.
      auto& set = dynamic_cast<SetPasswordDialog&>(shown);
      opened = {{}, ui::FromUtf16(set.password.View()), set.retryLimit};
      // Typed in even when the result is cancel; otherwise a cancel test could not tell discarded
      // values from untouched ones.
      set.password.Assign(ui::ToUtf16(typed));
      set.retryLimit = limit;
      return result;
    });
  }
  void QueueChangeDialog(Opened& opened, int result, const Opened& typed = {}) {
    recorder_.QueueDialog([&opened, result, typed](wxDialog& shown) {
      auto& change = dynamic_cast<ChangePasswordDialog&>(shown);
      // Read before the assignments below, which overwrite the same fields.
      opened = {ui::FromUtf16(change.currentPassword.View()), ui::FromUtf16(change.newPassword.View()),
                change.retryLimit};
      change.currentPassword.Assign(ui::ToUtf16(typed.current));
      change.newPassword.Assign(ui::ToUtf16(typed.password));
      change.retryLimit = typed.retryLimit;
      return result;
    });
  }
};

TEST_F(SettingsPasswordButtonTest, InitialModeSetsThePasswordAndKeepsItAfterACancel) {
  SettingsDialogPtr dialog = Open({.table = UnconfiguredTable()});
  // Without a plan the password button of an unconfigured drive stays disabled.
  PlanAreas(*dialog);
  Opened opened;
  QueueSetDialog(opened, wxID_OK, "secret", 3);
  Click(*dialog, kPasswordButton);
  EXPECT_EQ(opened.password, "");
  EXPECT_EQ(opened.retryLimit, 0);
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton));

  QueueSetDialog(opened, wxID_CANCEL, "other", 9);
  Click(*dialog, kPasswordButton);
  EXPECT_EQ(opened.password, "secret") << "reopened with the chosen values";
  EXPECT_EQ(opened.retryLimit, 3);
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton));
  EXPECT_EQ(recorder_.DialogTitles().size(), 2u);

  Click(*dialog, kOkButton);
  const std::vector<orsel::fake::Call> sent = orsel::fake::CallsTo(orsel::fake::Op::kSetAuthInfoL1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].inputs.at(0), KeyBytes(u"secret")) << "the cancelled values are not taken";
  // The limit travels as the fourth argument: 3 from the accepted dialog, not 9 from the cancelled
  // one.
  EXPECT_EQ(sent[0].args.at(3), 3u);
}

TEST_F(SettingsPasswordButtonTest, ChangeModeTakesCurrentAndNewPassword) {
  SettingsDialogPtr dialog = Open();
  EXPECT_FALSE(dialog->IsControlEnabled(kOkButton));
  Opened opened;
  QueueChangeDialog(opened, wxID_OK, {"old", "new", 12});
  Click(*dialog, kPasswordButton);
  EXPECT_EQ(opened.current, "");
  EXPECT_EQ(opened.password, "");
  EXPECT_EQ(opened.retryLimit, 0);
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton));

  // With no typed values the handler blanks both passwords and sets the limit to 0, so OK staying
  // enabled and "new" being sent below show that the blanks were dropped.
  QueueChangeDialog(opened, wxID_CANCEL);
  Click(*dialog, kPasswordButton);
  EXPECT_EQ(opened.current, "old");
  EXPECT_EQ(opened.password, "new");
  EXPECT_EQ(opened.retryLimit, 12);
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton));

  Click(*dialog, kOkButton);
  const std::vector<orsel::fake::Call> sent = orsel::fake::CallsTo(orsel::fake::Op::kChangeAuthInfoL1);
  ASSERT_EQ(sent.size(), 1u);
  // The call takes the new password first and the current one second, the reverse of the order in
  // Opened.
  EXPECT_EQ(sent[0].inputs.at(0), KeyBytes(u"new"));
  EXPECT_EQ(sent[0].inputs.at(1), KeyBytes(u"old"));
  EXPECT_EQ(sent[0].args.at(3), 12u);
}

// The OK button below stands for one its rule has not judged yet: the
// button's own state is set, and the rule's answer shows once it runs.
TEST_F(SettingsPasswordButtonTest, OkRuleRunsAfterACancelToo) {
  SettingsDialogPtr dialog = Open();
  Opened opened;
  QueueChangeDialog(opened, wxID_OK, {"old", "new", 12});
  Click(*dialog, kPasswordButton);
  dialog->EnableControl(kOkButton, false);
  QueueChangeDialog(opened, wxID_CANCEL);
  Click(*dialog, kPasswordButton);
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton));
}

TEST_F(SettingsPasswordButtonTest, LevelTwoPasswordRefusesTheChange) {
  // A valid period from the drive: the OK rule enables OK.
  SettingsDialogPtr dialog = Open({.lockByte = 0x44, .time = Time(2592000)});
  // 2592000 seconds is 30 days of 86400. This check proves that the rule would enable OK, which
  // gives the disabled state at the end its meaning.
  ASSERT_TRUE(dialog->IsControlEnabled(kOkButton));
  dialog->EnableControl(kOkButton, false);
  recorder_.Clear();
  // Taken after opening, so the start-up reads do not count as calls of the click.
  const std::size_t mark = Mark();
  Click(*dialog, kPasswordButton);
  EXPECT_EQ(BoxTexts(), std::vector<wxString>{Utf8(
                            "L2パスワードが設定されている為、このツールではパスワード変更できません。")});
  EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::kWarning);
  EXPECT_TRUE(recorder_.DialogTitles().empty());
  EXPECT_FALSE(dialog->IsControlEnabled(kOkButton)) << "the OK rule is not run again";
  EXPECT_TRUE(OpsSince(mark).empty());
}

}  // namespace
}  // namespace settings::testing
