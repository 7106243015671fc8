#include "drive_ui/secret_edit.h"

#include <wx/string.h>

#include "ui/template_dialog.h"
#include "ui/utf16.h"

namespace drive_ui {

namespace {

// wxString keeps its characters in one std::wstring here, written in place.
void Overwrite(wxString& text) {
  for (wxString::iterator it = text.begin(); it != text.end(); ++it) *it = wxUniChar(0);
}

}  // namespace

void TakeSecretFromEdit(const ui::TemplateDialog& dialog, int id, orsel::SecretText& secret) {
  wxString text = dialog.ControlText(id);
  secret.Wipe();
  bool fits = true;
  ui::ForEachUtf16Unit(text, [&](char16_t unit) { fits = fits && secret.Append(unit); });
  if (!fits) secret.Wipe();
  Overwrite(text);
}

void ShowSecretInEdit(ui::TemplateDialog& dialog, int id, const orsel::SecretText& secret) {
  wxString text = ui::FromUtf16(secret.View());
  dialog.SetControlText(id, text);
  Overwrite(text);
}

}  // namespace drive_ui
