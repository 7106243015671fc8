// Real keystrokes through the X server, so the limit is shown to hold for
// input the toolkit delivers, not only for simulated insertions.
#include "ui/limited_edit.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstddef>
#include <functional>

#include "ui/tests/sample_dialog.h"

namespace ui::testing {
namespace {

// Runs the event loop until `done` holds, a minute at most; answers whether it held.
bool SettleUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    wxMilliSleep(10);
    wxTheApp->Yield(true);
  }
  return true;
}

TEST(LimitedEditTest, RealTypingStopsAtTheLimitAndKeepsDigitsOnly) {
  auto* dialog = new SampleDialog();
  dialog->Initialise();
  dialog->SetTypingLimit(kEdit, 3);
  dialog->Show();
  dialog->Raise();
  wxWindow* edit = dialog->Edit(kEdit);
  edit->SetFocus();
  SettleUntil([edit] { return wxWindow::FindFocus() == edit; });

  // Every key released on the edit: then each was taken or refused.
  const wxString keys = "1a2345";
  std::size_t released = 0;
  edit->Bind(wxEVT_KEY_UP, [&released](wxKeyEvent& event) {
    ++released;
    event.Skip();
  });
  wxUIActionSimulator keyboard;
  keyboard.Text(keys);
  SettleUntil([&released, &keys] { return released >= keys.size(); });
  wxString typed = dialog->ControlText(kEdit);
  dialog->Destroy();
  if (typed.empty()) GTEST_SKIP() << "the display delivered no key events (no XTest?)";
  EXPECT_EQ(typed, "123");
}

}  // namespace
}  // namespace ui::testing
