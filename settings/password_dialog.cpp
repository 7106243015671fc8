/*
 * Keeps members and edits equal through text-change handlers, which also refresh OK. Derived
 * constructors register their edits first; OnInitDialog then fills them.
 */
#include "settings/password_dialog.h"

#include "device/auth_key.h"
#include "drive_ui/secret_edit.h"
#include "settings/rules/password_rules.h"
#include "settings/settings_resources.h"
#include "ui/utf16.h"

// OkAllowed is pure virtual here, so this constructor only installs the handler and does not
// evaluate the rule.
PasswordDialog::PasswordDialog(wxWindow* parent, const ui::DialogTemplate& dialogTemplate, uint8_t retryLimit)
    : ui::TemplateDialog(parent, dialogTemplate), retryLimit(retryLimit) {
  OnTextChange(settings::kRetryLimitEdit, [this] {
    this->retryLimit = settings::ParseRetryLimit(ui::ToUtf16(ControlText(settings::kRetryLimitEdit)));
    UpdateOkButton();
  });
}

// The list and the handler keep the member's address, so it must live as long as the dialog.
void PasswordDialog::BindPasswordEdit(int id, orsel::SecretText& member) {
  passwordEdits_.push_back({id, &member});
  OnTextChange(id, [this, id, &member] {
    drive_ui::TakeSecretFromEdit(*this, id, member);
    UpdateOkButton();
  });
}

void PasswordDialog::OnInitDialog() {
  for (const PasswordEdit& edit : passwordEdits_) {
    SetTypingLimit(edit.id, orsel::kMaxPasswordUnits);
    // Setting the text writes the member back.
    drive_ui::ShowSecretInEdit(*this, edit.id, *edit.member);
  }
  SetTypingLimit(settings::kRetryLimitEdit, settings::kRetryLimitChars);
  if (retryLimit != 0)
    SetControlText(settings::kRetryLimitEdit, ui::FromUtf16(settings::RetryLimitText(retryLimit)));
  // With a limit of 0 the limit edit gets no text and raises no notice, so OK is set explicitly.
  UpdateOkButton();
  if (!passwordEdits_.empty()) Control(passwordEdits_.front().id)->SetFocus();
}

void PasswordDialog::UpdateOkButton() {
  EnableControl(wxID_OK, OkAllowed());
}
