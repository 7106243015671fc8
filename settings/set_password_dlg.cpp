/*
 * Ties two password edits to the dialog's two texts, both begun from the caller's password, and
 * allows OK by a rule over both texts and the retry limit.
 */
#include "settings/set_password_dlg.h"

#include "settings/rules/password_rules.h"
#include "settings/settings_resources.h"

CSetPasswordDlg::CSetPasswordDlg(wxWindow* parent, const orsel::SecretText& password, uint8_t retryLimit)
    : CPasswordDlg(parent, settings::SetPasswordDialogTemplate(), retryLimit),
      password(password.View()),
      confirmPassword(password.View()) {
  // `this->` reaches the member, which the parameter of the same name hides.
  BindPasswordEdit(settings::kPasswordEdit, this->password);
  BindPasswordEdit(settings::kConfirmEdit, confirmPassword);
}

bool CSetPasswordDlg::OkAllowed() const {
  return settings::CanSetPassword(password.View(), confirmPassword.View(), retryLimit);
}
