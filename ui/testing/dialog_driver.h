// Works a dialog in-process as the user would: clicks through the controls'
// own signals, typing through the edit's insertion path (so typing limits
// apply), timer ticks, and a snapshot of a control's state.
#pragma once

#include <wx/string.h>

#include "ui/template_dialog.h"

namespace ui::testing {

struct ControlState {
  wxString text;
  bool enabled = false;
  bool ticked = false;
  size_t typingLimit = 0;
};

ControlState StateOf(const TemplateDialog& dialog, int id);

// Fails the test (and does nothing) when the control is disabled, as a user
// cannot click it.
void Click(TemplateDialog& dialog, int id);
// Appends `text` at the end of the edit as typed (one insertion per
// character, so each raises its own change notice).
void Type(TemplateDialog& dialog, int id, const wxString& text);
// Pastes `text` at the end of the edit in one insertion.
void Paste(TemplateDialog& dialog, int id, const wxString& text);
// Deletes the whole text of the edit, as select-all and Delete would.
void ClearByUser(TemplateDialog& dialog, int id);
// Delivers one timer tick to the dialog.
void Tick(TemplateDialog& dialog);
// Chooses the About item of the dialog's context menu.
void ChooseAboutItem(TemplateDialog& dialog);

}  // namespace ui::testing
