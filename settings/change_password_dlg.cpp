/*
 * Ties three wxString members to the edits of the change dialog and judges them through the shared
 * password rule.
 */
#include "settings/change_password_dlg.h"

#include "settings/rules/password_rules.h"
#include "settings/settings_resources.h"
#include "ui/utf16.h"

CChangePasswordDlg::CChangePasswordDlg(wxWindow* parent, const wxString& currentPassword,
                                       const wxString& newPassword, uint8_t retryLimit)
    : CPasswordDlg(parent, settings::ChangePasswordDialogTemplate(), retryLimit),
      currentPassword(currentPassword),
      newPassword(newPassword),
      confirmPassword(newPassword) {
  // this-> picks the member over the const parameter of the same name, so typing changes the
  // dialog's own text.
  BindPasswordEdit(settings::kCurrentPasswordEdit, this->currentPassword);
  BindPasswordEdit(settings::kNewPasswordEdit, this->newPassword);
  BindPasswordEdit(settings::kNewConfirmEdit, confirmPassword);
}

// The rule works on UTF-16, so the wxString texts are converted on each call.
bool CChangePasswordDlg::OkAllowed() const {
  return settings::CanChangePassword(ui::ToUtf16(currentPassword), ui::ToUtf16(newPassword),
                                     ui::ToUtf16(confirmPassword), retryLimit);
}
