/*
 * Moves passwords between a dialog's edit and an orsel::SecretText in both directions, through
 * TakeSecretFromEdit and ShowSecretInEdit. Each test works on a fresh, initialised dialog from
 * Opened(). Taking replaces whatever the secret held before, and an empty or overlong edit leaves
 * it empty.
 */
#include "drive_ui/secret_edit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/testing/dialog_driver.h"
#include "ui/tests/sample_dialog.h"

namespace drive_ui {
namespace {

using ui::testing::kPasswordEdit;

struct DestroyDialog {
  void operator()(wxDialog* dialog) const { dialog->Destroy(); }
};

std::unique_ptr<ui::testing::SampleDialog, DestroyDialog> Opened() {
  std::unique_ptr<ui::testing::SampleDialog, DestroyDialog> dialog(new ui::testing::SampleDialog());
  dialog->Initialise();
  return dialog;
}

TEST(SecretEditTest, TakesTheEditsTextAsUtf16Units) {
  auto dialog = Opened();
  orsel::SecretText secret(u"left from before");
  // Three characters of one, three and four UTF-8 bytes. The last lies above U+FFFF and takes a
  // surrogate pair, so the secret holds 1 + 1 + 2 = 4 units.
  ui::testing::Paste(*dialog, kPasswordEdit, wxString::FromUTF8("a\xE3\x81\x82\xF0\x9F\x94\x91"));
  TakeSecretFromEdit(*dialog, kPasswordEdit, secret);
  EXPECT_EQ(secret.View(), u"a\u3042\U0001F511");

  ui::testing::ClearByUser(*dialog, kPasswordEdit);
  TakeSecretFromEdit(*dialog, kPasswordEdit, secret);
  EXPECT_TRUE(secret.IsEmpty());
}

// The typing limit keeps a password edit to 32 units; a longer text that
// got there all the same is not cut into another password.
TEST(SecretEditTest, ALongerTextGivesNoPassword) {
  auto dialog = Opened();
  orsel::SecretText secret;
  // 31 letters plus one surrogate pair make 33 units but 32 characters, so a limit counted in
  // characters would let this text through.
  dialog->SetControlText(kPasswordEdit, wxString('x', 31) + wxString::FromUTF8("\xF0\x9F\x94\x91"));
  TakeSecretFromEdit(*dialog, kPasswordEdit, secret);
  EXPECT_TRUE(secret.IsEmpty()) << "33 units";
  dialog->SetControlText(kPasswordEdit, wxString('x', 32));
  TakeSecretFromEdit(*dialog, kPasswordEdit, secret);
  EXPECT_EQ(secret.View(), std::u16string(32, u'x'));
}

TEST(SecretEditTest, ShownInTheEditWithOneChangeNotice) {
  auto dialog = Opened();
  int notices = 0;
  // Text events travel up from the edit to the dialog, so binding here sees them; Skip() leaves
  // them to the other handlers as well.
  dialog->Bind(wxEVT_TEXT, [&](wxCommandEvent& event) {
    if (event.GetId() == kPasswordEdit) ++notices;
    event.Skip();
  });
  ShowSecretInEdit(*dialog, kPasswordEdit, orsel::SecretText(u"b\U0001F511"));
  EXPECT_EQ(dialog->ControlText(kPasswordEdit), wxString::FromUTF8("b\xF0\x9F\x94\x91"));
  EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace drive_ui
