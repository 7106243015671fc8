#include "ui/testing/template_checks.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "ui/template_dialog.h"
#include "ui/translated.h"
#include "ui/utf16.h"

namespace ui::testing {

namespace {

std::string NameOf(const ControlTemplate& control) {
  return control.id == kUnnumbered ? "'" + std::string(control.text.AsWritten()) + "'"
                                   : "control " + std::to_string(control.id);
}

wxSize TextExtent(wxWindow* window, const wxString& text) {
  wxSize needed;
  for (const wxString& line : wxSplit(text, '\n', '\0')) {
    const wxSize extent = window->GetTextExtent(line);
    needed.x = std::max(needed.x, extent.x);
    needed.y += extent.y;
  }
  return needed;
}

// The text of a button, check or radio button must fit its control; a
// static text grows sideways to show its text, so only its lines must fit the
// height the template gives it (and the grown box must not overlap).
void ExpectTextFits(const ControlTemplate& control, wxWindow* window) {
  if (control.text.Empty() || control.kind == ControlKind::kEdit || control.kind == ControlKind::kReportList)
    return;
  // Measured as shown: in the language of the loaded catalogue.
  const wxSize needed = TextExtent(window, Translated(control.text));
  const wxSize room = window->GetSize();
  EXPECT_LE(needed.y, room.y) << NameOf(control) << ": its text is taller than the control";
  if (!dynamic_cast<wxStaticText*>(window)) {
    EXPECT_LE(needed.x, room.x) << NameOf(control) << ": its text is wider than the control";
  }
}

// A label keeps the size it was built with when the program changes its
// text: a wider text wraps, and its lines below the control's height are cut.
void ExpectShownWhole(TemplateDialog& dialog, int id, const std::string& text) {
  SCOPED_TRACE("control " + std::to_string(id) + " showing '" + text + "'");
  wxWindow* window = dialog.Control(id);
  ASSERT_NE(window, nullptr);
  dialog.SetControlText(id, FromUtf8(text));
  EXPECT_EQ(dialog.ControlText(id), FromUtf8(text));
  const wxSize needed = TextExtent(window, FromUtf8(text));
  const wxSize room = window->GetSize();
  EXPECT_LE(needed.x, room.x) << "the text wraps";
  EXPECT_LE(needed.y, room.y) << "the text is cut below";
}

}  // namespace

void ExpectWellLaidOut(const DialogTemplate& dialogTemplate, const TextsSetLater& textsSetLater) {
  SCOPED_TRACE("dialog '" + std::string(dialogTemplate.caption.AsWritten()) + "'");
  auto* dialog = new TemplateDialog(nullptr, dialogTemplate);
  const std::vector<wxWindow*>& windows = dialog->ControlsInTemplateOrder();
  ASSERT_EQ(windows.size(), dialogTemplate.controls.size());
  const wxRect client(wxPoint(0, 0), dialog->GetClientSize());

  for (std::size_t i = 0; i < windows.size(); ++i) {
    const ControlTemplate& control = dialogTemplate.controls[i];
    const wxRect box = windows[i]->GetRect();
    EXPECT_TRUE(client.Contains(box)) << NameOf(control) << " reaches outside the dialog";
    ExpectTextFits(control, windows[i]);
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_FALSE(box.Intersects(windows[j]->GetRect()))
          << NameOf(control) << " overlaps " << NameOf(dialogTemplate.controls[j]);
    }
  }

  // The keyboard goes through the dialog's children in their order.
  std::vector<std::size_t> childOrder;
  const wxWindowList& children = dialog->GetChildren();
  for (wxWindow* window : windows) {
    std::size_t position = 0;
    for (const wxWindow* child : children) {
      if (child == window) break;
      ++position;
    }
    childOrder.push_back(position);
  }
  for (std::size_t i = 1; i < childOrder.size(); ++i) {
    EXPECT_LT(childOrder[i - 1], childOrder[i]) << NameOf(dialogTemplate.controls[i]) << " is reached before "
                                                << NameOf(dialogTemplate.controls[i - 1]);
  }
  for (const auto& [id, text] : textsSetLater) ExpectShownWhole(*dialog, id, text);
  dialog->Destroy();
}

bool HasJapanese(const wxString& text) {
  for (wxUniChar ch : text) {
    const auto cp = static_cast<char32_t>(ch.GetValue());
    if ((cp >= 0x3000 && cp <= 0x9FFF) || (cp >= 0xFF00 && cp <= 0xFFEF)) return true;
  }
  return false;
}

void ExpectNoJapaneseShown(const DialogTemplate& dialogTemplate) {
  SCOPED_TRACE("dialog '" + std::string(dialogTemplate.caption.AsWritten()) + "'");
  auto* dialog = new TemplateDialog(nullptr, dialogTemplate);
  EXPECT_FALSE(HasJapanese(dialog->GetTitle())) << dialog->GetTitle();
  for (wxWindow* window : dialog->ControlsInTemplateOrder()) {
    const auto* label = dynamic_cast<wxStaticText*>(window);
    const wxString shown = label ? label->GetLabelText() : window->GetLabel();
    EXPECT_FALSE(HasJapanese(shown)) << shown;
  }
  dialog->Destroy();
}

}  // namespace ui::testing
