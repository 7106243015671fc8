#include "settings/set_password_dlg.h"

#include "settings/rules/password_rules.h"
#include "settings/settings_resources.h"
#include "ui/utf16.h"

CSetPasswordDlg::CSetPasswordDlg(wxWindow* parent, const wxString& password, uint8_t retryLimit)
    : CPasswordDlg(parent, settings::SetPasswordDialogTemplate(), retryLimit),
      password(password),
      confirmPassword(password) {
  BindPasswordEdit(settings::kPasswordEdit, this->password);
  BindPasswordEdit(settings::kConfirmEdit, confirmPassword);
}

bool CSetPasswordDlg::OkAllowed() const {
  return settings::CanSetPassword(ui::ToUtf16(password), ui::ToUtf16(confirmPassword), retryLimit);
}
