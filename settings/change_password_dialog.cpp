/*
 * Collects the three texts of a password change in SecretText members bound to their edits, and
 * leaves the verdict on them to CanChangePassword.
 */
#include "settings/change_password_dialog.h"

#include "settings/rules/password_rules.h"
#include "settings/settings_resources.h"

ChangePasswordDialog::ChangePasswordDialog(wxWindow* parent, const orsel::SecretText& currentPassword,
                                           const orsel::SecretText& newPassword, uint8_t retryLimit)
    : PasswordDialog(parent, settings::ChangePasswordDialogTemplate(), retryLimit),
      currentPassword(currentPassword.View()),
      newPassword(newPassword.View()),
      confirmPassword(newPassword.View()) {
  // The parameters hide the members of the same name; this-> binds the member, which outlives the
  // constructor call. confirmPassword has no such parameter.
  BindPasswordEdit(settings::kCurrentPasswordEdit, this->currentPassword);
  BindPasswordEdit(settings::kNewPasswordEdit, this->newPassword);
  BindPasswordEdit(settings::kNewConfirmEdit, confirmPassword);
}

bool ChangePasswordDialog::OkAllowed() const {
  return settings::CanChangePassword(currentPassword.View(), newPassword.View(), confirmPassword.View(),
                                     retryLimit);
}
