// Password edits and the SecretText behind them. The text inside the GTK
// entry, and the copies wx makes while converting it, are the toolkit's: we
// cannot wipe them. Every copy our code makes is wiped: the wxString handed
// over is overwritten once its units are in the secret, or in the edit.
#pragma once

#include "device/secret_text.h"

class wxString;

namespace ui {
class TemplateDialog;
}

namespace drive_ui {

// Sets every character of `text` to 0 where it stands (wxString keeps its
// characters in one std::wstring here, written in place).
void OverwriteText(wxString& text);
// The units of `text` into `secret`, then `text` overwritten: the step
// between the toolkit's copy and ours. `secret` is left empty for a text
// longer than a password can be.
void TakeSecretFromText(wxString& text, orsel::SecretText& secret);

// The edit's whole text into `secret`, which is left empty for a text longer
// than a password can be (the typing limit keeps the edits shorter).
void TakeSecretFromEdit(const ui::TemplateDialog& dialog, int id, orsel::SecretText& secret);
// Sets the edit's text, which raises its change notice at once.
void ShowSecretInEdit(ui::TemplateDialog& dialog, int id, const orsel::SecretText& secret);

}  // namespace drive_ui
