/*
 * Moves password text between dialog edits and SecretText, overwriting the wxString used on the
 * way once its content has been handed on.
 */
#include "drive_ui/secret_edit.h"

#include <wx/string.h>

#include "ui/template_dialog.h"
#include "ui/utf16.h"

namespace drive_ui {

void OverwriteText(wxString& text) {
  for (wxString::iterator it = text.begin(); it != text.end(); ++it) *it = wxUniChar(0);
}

void TakeSecretFromText(wxString& text, orsel::SecretText& secret) {
  secret.Wipe();
  bool fits = true;
  // After the first refused unit `fits` stays false and nothing more is appended; the partial
  // secret is wiped below.
  ui::ForEachUtf16Unit(text, [&](char16_t unit) { fits = fits && secret.Append(unit); });
  if (!fits) secret.Wipe();
  OverwriteText(text);
}

void TakeSecretFromEdit(const ui::TemplateDialog& dialog, int id, orsel::SecretText& secret) {
  wxString text = dialog.ControlText(id);
  TakeSecretFromText(text, secret);
}

void ShowSecretInEdit(ui::TemplateDialog& dialog, int id, const orsel::SecretText& secret) {
  wxString text = ui::FromUtf16(secret.View());
  dialog.SetControlText(id, text);
  OverwriteText(text);
}

}  // namespace drive_ui
