// The first password of a drive, typed twice, and its authentication failure
// limit. Collects the values only; the main dialog writes them to the drive.
#pragma once

#include <wx/string.h>

#include <cstdint>

#include "ui/template_dialog.h"

class CSetPasswordDlg : public ui::TemplateDialog {
 public:
  static constexpr int kPasswordEdit = 1013;
  static constexpr int kConfirmEdit = 1014;
  static constexpr int kRetryLimitEdit = 1015;

  // Both password texts start as `password`; a `retryLimit` of 0 leaves the
  // limit edit empty.
  CSetPasswordDlg(wxWindow* parent, const wxString& password, uint8_t retryLimit);

  // Enables OK exactly when the password is not empty, both texts match and
  // the limit lies in 1..99.
  void UpdateOkButton();

  wxString password;
  wxString confirmPassword;
  uint8_t retryLimit;

 protected:
  void OnInitDialog() override;

 private:
  void OnPasswordEditChange();
  void OnConfirmEditChange();
  void OnRetryLimitEditChange();
};
