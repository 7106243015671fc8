// A new password for a configured drive: the current one, the new one typed
// twice, and the authentication failure limit. Collects the values only; the
// main dialog writes them to the drive.
#pragma once

#include <wx/string.h>

#include <cstdint>

#include "ui/template_dialog.h"

class CChangePasswordDlg : public ui::TemplateDialog {
 public:
  static constexpr int kCurrentEdit = 1016;
  static constexpr int kNewEdit = 1017;
  static constexpr int kConfirmEdit = 1018;
  static constexpr int kRetryLimitEdit = 1015;

  // The new and confirmation texts both start as `newPassword`; a
  // `retryLimit` of 0 leaves the limit edit empty.
  CChangePasswordDlg(wxWindow* parent, const wxString& currentPassword, const wxString& newPassword,
                     uint8_t retryLimit);

  // Enables OK exactly when the current and new passwords are not empty, the
  // new one matches its confirmation and the limit lies in 1..99. The new
  // password may equal the current one.
  void UpdateOkButton();

  wxString currentPassword;
  wxString newPassword;
  wxString confirmPassword;
  uint8_t retryLimit;

 protected:
  void OnInitDialog() override;

 private:
  void OnCurrentEditChange();
  void OnNewEditChange();
  void OnConfirmEditChange();
  void OnRetryLimitEditChange();
};
