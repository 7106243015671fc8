/*
 * Ties two password edits to the dialog's two texts, both begun from the caller's password, and
 * allows OK by a rule over both texts and the retry limit.
 */
#include "settings/set_password_dialog.h"

#include "settings/rules/password_rules.h"
#include "settings/settings_resources.h"

SetPasswordDialog::SetPasswordDialog(wxWindow* parent, const orsel::SecretText& password, uint8_t retryLimit)
    : PasswordDialog(parent, settings::SetPasswordDialogTemplate(), retryLimit),
      password(password.View()),
      confirmPassword(password.View()) {
  // Plain `password` here would be the const parameter, not the member.
  BindPasswordEdit(settings::kPasswordEdit, this->password);
  BindPasswordEdit(settings::kConfirmEdit, confirmPassword);
}

bool SetPasswordDialog::OkAllowed() const {
  return settings::CanSetPassword(password.View(), confirmPassword.View(), retryLimit);
}
