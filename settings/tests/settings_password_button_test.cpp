// The password button: which dialog it opens with what, what it takes back,
// and the refusal on a drive with a level-2 password.
#include "settings/change_password_dlg.h"
#include "settings/set_password_dlg.h"
#include "settings/tests/settings_dlg_fixture.h"

namespace settings::testing {
namespace {

using ui::testing::Click;

struct Opened {
  wxString current, password;
  uint8_t retryLimit = 0;
};

class SettingsPasswordButtonTest : public SettingsDlgTest {
 protected:
  // Answers the next set-password dialog with `result`, after noting what it
  // was opened with and putting `typed` in.
  void QueueSetDialog(Opened& opened, int result, const wxString& typed = {}, uint8_t limit = 0) {
    recorder_.QueueDialog([&opened, result, typed, limit](wxDialog& shown) {
      auto& set = dynamic_cast<CSetPasswordDlg&>(shown);
      opened = {{}, set.password, set.retryLimit};
      set.password = typed;
      set.retryLimit = limit;
      return result;
    });
  }
  void QueueChangeDialog(Opened& opened, int result, const Opened& typed = {}) {
    recorder_.QueueDialog([&opened, result, typed](wxDialog& shown) {
      auto& change = dynamic_cast<CChangePasswordDlg&>(shown);
      opened = {change.currentPassword, change.newPassword, change.retryLimit};
      change.currentPassword = typed.current;
      change.newPassword = typed.password;
      change.retryLimit = typed.retryLimit;
      return result;
    });
  }
};

TEST_F(SettingsPasswordButtonTest, InitialModeSetsThePasswordAndKeepsItAfterACancel) {
  SettingsDlgPtr dialog = Open({.table = UnconfiguredTable()});
  PlanAreas(*dialog);
  Opened opened;
  QueueSetDialog(opened, ui::IDOK, "secret", 3);
  Click(*dialog, kPasswordButton);
  EXPECT_EQ(opened.password, "");
  EXPECT_EQ(opened.retryLimit, 0);
  EXPECT_TRUE(dialog->passwordChanged);
  EXPECT_EQ(dialog->password, "secret");
  EXPECT_EQ(dialog->retryLimit, 3);
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton));

  QueueSetDialog(opened, ui::IDCANCEL, "other", 9);
  Click(*dialog, kPasswordButton);
  EXPECT_EQ(opened.password, "secret") << "reopened with the chosen values";
  EXPECT_EQ(opened.retryLimit, 3);
  EXPECT_TRUE(dialog->passwordChanged);
  EXPECT_EQ(dialog->password, "secret");
  EXPECT_EQ(dialog->retryLimit, 3);
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton));
  EXPECT_EQ(recorder_.DialogTitles().size(), 2u);
}

TEST_F(SettingsPasswordButtonTest, ChangeModeTakesCurrentAndNewPassword) {
  SettingsDlgPtr dialog = Open();
  EXPECT_FALSE(dialog->IsControlEnabled(kOkButton));
  Opened opened;
  QueueChangeDialog(opened, ui::IDOK, {"old", "new", 12});
  Click(*dialog, kPasswordButton);
  EXPECT_EQ(opened.current, "");
  EXPECT_EQ(opened.password, "");
  EXPECT_EQ(opened.retryLimit, 0);
  EXPECT_TRUE(dialog->passwordChanged);
  EXPECT_EQ(dialog->currentPassword, "old");
  EXPECT_EQ(dialog->password, "new");
  EXPECT_EQ(dialog->retryLimit, 12);
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton));

  QueueChangeDialog(opened, ui::IDCANCEL);
  Click(*dialog, kPasswordButton);
  EXPECT_EQ(opened.current, "old");
  EXPECT_EQ(opened.password, "new");
  EXPECT_EQ(opened.retryLimit, 12);
  EXPECT_EQ(dialog->currentPassword, "old");
  EXPECT_TRUE(dialog->passwordChanged);
}

TEST_F(SettingsPasswordButtonTest, OkRuleRunsAfterACancelToo) {
  SettingsDlgPtr dialog = Open();
  dialog->passwordChanged = true;  // as an earlier OK of the dialog leaves it
  EXPECT_FALSE(dialog->IsControlEnabled(kOkButton));
  Opened opened;
  QueueChangeDialog(opened, ui::IDCANCEL);
  Click(*dialog, kPasswordButton);
  EXPECT_TRUE(dialog->IsControlEnabled(kOkButton));
}

TEST_F(SettingsPasswordButtonTest, LevelTwoPasswordRefusesTheChange) {
  SettingsDlgPtr dialog = Open({.lockByte = 0x44});
  dialog->passwordChanged = true;  // the OK rule would now enable OK
  recorder_.Clear();
  const std::size_t mark = Mark();
  Click(*dialog, kPasswordButton);
  EXPECT_EQ(BoxTexts(), std::vector<wxString>{Utf8(
                            "L2パスワードが設定されている為、このツールではパスワード変更できません。")});
  EXPECT_EQ(recorder_.Boxes()[0].icon, ui::MessageIcon::Warning);
  EXPECT_TRUE(recorder_.DialogTitles().empty());
  EXPECT_FALSE(dialog->IsControlEnabled(kOkButton)) << "the OK rule is not run again";
  EXPECT_TRUE(OpsSince(mark).empty());
}

}  // namespace
}  // namespace settings::testing
