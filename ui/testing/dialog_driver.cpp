/*
 * Feeds a dialog the signals and events that real input would raise, so its own handlers run
 * before the call returns. The input calls that take a control number look the control up first;
 * if it is missing or disabled they add a test failure and send nothing.
 */
#include "ui/testing/dialog_driver.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>

#include "ui/limited_edit.h"

namespace ui::testing {

ControlState StateOf(const TemplateDialog& dialog, int id) {
  EXPECT_NE(dialog.Control(id), nullptr) << "no control " << id;
  return ControlState{dialog.ControlText(id), dialog.IsControlEnabled(id), dialog.IsTicked(id),
                      dialog.TypingLimit(id)};
}

void Click(TemplateDialog& dialog, int id) {
  wxWindow* window = dialog.Control(id);
  if (!window) {
    ADD_FAILURE() << "no control " << id;
    return;
  }
  if (!window->IsThisEnabled()) {
    ADD_FAILURE() << "control " << id << " is disabled";
    return;
  }
  // GTK moves the tick within the radio group itself and emits the clicked signal, so no wx event
  // is built for this case.
  if (dynamic_cast<wxRadioButton*>(window)) {
    gtk_button_clicked(GTK_BUTTON(window->GetHandle()));
  } else if (auto* box = dynamic_cast<wxCheckBox*>(window)) {
    // SetValue raises no event, so the box is toggled first and the event sent by hand then
    // carries the new state.
    box->SetValue(!box->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(box->GetValue());
    box->ProcessWindowEvent(event);
  } else {
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
  }
}

namespace {
LimitedEdit* EnabledEdit(TemplateDialog& dialog, int id) {
  LimitedEdit* edit = dialog.Edit(id);
  if (!edit) {
    ADD_FAILURE() << "no edit " << id;
  } else if (!edit->IsThisEnabled()) {
    ADD_FAILURE() << "edit " << id << " is disabled";
    edit = nullptr;
  }
  return edit;
}
}  // namespace

void Type(TemplateDialog& dialog, int id, const wxString& text) {
  LimitedEdit* edit = EnabledEdit(dialog, id);
  if (!edit) return;
  for (wxUniChar ch : text) {
    // Set again for each character, since a change handler run by the previous one may have moved
    // the caret or replaced the text.
    edit->SetInsertionPointEnd();
    edit->InsertAsUser(wxString(ch));
  }
}

void Paste(TemplateDialog& dialog, int id, const wxString& text) {
  LimitedEdit* edit = EnabledEdit(dialog, id);
  if (!edit) return;
  edit->SetInsertionPointEnd();
  edit->InsertAsUser(text);
}

void ClearByUser(TemplateDialog& dialog, int id) {
  if (LimitedEdit* edit = EnabledEdit(dialog, id))
    gtk_editable_delete_text(GTK_EDITABLE(edit->GetHandle()), 0, -1);
}

void Tick(TemplateDialog& dialog) {
  // A throwaway timer only gives the event its source; it is never started, and the dialog's own
  // timer need not be running.
  wxTimer timer;
  wxTimerEvent event(timer);
  dialog.ProcessWindowEvent(event);
}

void ChooseAboutItem(TemplateDialog& dialog) {
  wxCommandEvent event(wxEVT_MENU, kAboutCommand);
  event.SetEventObject(&dialog);
  dialog.ProcessWindowEvent(event);
}

}  // namespace ui::testing
