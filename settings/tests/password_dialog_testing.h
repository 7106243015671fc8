// Shared by the password dialog tests: dialogs opened as their caller opens
// them, and checks of a built layout against its dialog units.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/template_dialog.h"
#include "ui/utf16.h"

namespace settings::testing {

struct DestroyDialog {
  void operator()(wxDialog* dialog) const { dialog->Destroy(); }
};
template <class Dialog>
using DialogPtr = std::unique_ptr<Dialog, DestroyDialog>;

// Constructed and initialised, not shown.
template <class Dialog, class... Args>
DialogPtr<Dialog> Opened(const Args&... args) {
  DialogPtr<Dialog> dialog(new Dialog(nullptr, args...));
  dialog->Initialise();
  return dialog;
}

// The control that has the keyboard focus once the dialog is on screen.
inline wxWindow* FocusOnceShown(wxDialog& dialog) {
  dialog.Show();
  for (int i = 0; i < 20; ++i) {
    wxMilliSleep(10);
    wxTheApp->Yield(true);
  }
  wxWindow* focus = wxWindow::FindFocus();
  dialog.Hide();
  return focus;
}

inline wxString Text(const std::string& utf8) {
  return ui::FromUtf8(utf8);
}

inline wxString Repeated(char ch, size_t count) {
  return wxString(ch, count);
}

struct Placement {
  std::string text;  // UTF-8; for numbered controls only a name for messages
  int x, y, width, height;
};

inline void ExpectPlaced(const ui::TemplateDialog& dialog, wxWindow* control, const Placement& expected) {
  EXPECT_EQ(control->GetPosition(), dialog.DialogUnitsToPixels(wxPoint(expected.x, expected.y)))
      << expected.text;
  wxSize size = dialog.DialogUnitsToPixels(wxSize(expected.width, expected.height));
  EXPECT_EQ(control->GetSize().y, size.y) << expected.text;
  // A label may grow to show its whole text, never shrink.
  if (dynamic_cast<wxStaticText*>(control)) {
    EXPECT_GE(control->GetSize().x, size.x) << expected.text;
  } else {
    EXPECT_EQ(control->GetSize().x, size.x) << expected.text;
  }
}

// Unnumbered static texts are found by their text.
inline void ExpectStaticTexts(const ui::TemplateDialog& dialog, const std::vector<Placement>& expected) {
  for (const Placement& label : expected) {
    wxStaticText* found = nullptr;
    for (wxWindow* child : dialog.GetChildren()) {
      auto* text = dynamic_cast<wxStaticText*>(child);
      if (text && text->GetLabelText() == Text(label.text)) found = text;
    }
    if (!found) {
      ADD_FAILURE() << "no static text " << label.text;
      continue;
    }
    ExpectPlaced(dialog, found, label);
  }
}

// Numbered controls in the order the user tabs through them.
inline std::vector<int> NumberedControlsInOrder(const ui::TemplateDialog& dialog) {
  std::vector<int> ids;
  for (wxWindow* child : dialog.GetChildren()) {
    if (dialog.Control(child->GetId()) == child) ids.push_back(child->GetId());
  }
  return ids;
}

}  // namespace settings::testing
