// Real keystrokes through the X server, so the limit is shown to hold for
// input the toolkit delivers, not only for simulated insertions.
#include "ui/limited_edit.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "ui/tests/sample_dialog.h"

namespace ui::testing {
namespace {

void Settle() {
  for (int i = 0; i < 20; ++i) {
    wxMilliSleep(10);
    wxTheApp->Yield(true);
  }
}

TEST(LimitedEditTest, RealTypingStopsAtTheLimitAndKeepsDigitsOnly) {
  auto* dialog = new SampleDialog();
  dialog->Initialise();
  dialog->SetTypingLimit(kEdit, 3);
  dialog->Show();
  dialog->Raise();
  Settle();
  dialog->Edit(kEdit)->SetFocus();
  Settle();

  wxUIActionSimulator keyboard;
  keyboard.Text("1a2345");
  Settle();
  wxString typed = dialog->ControlText(kEdit);
  dialog->Destroy();
  if (typed.empty()) GTEST_SKIP() << "the display delivered no key events (no XTest?)";
  EXPECT_EQ(typed, "123");
}

}  // namespace
}  // namespace ui::testing
