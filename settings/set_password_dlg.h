// The first password of a drive, typed twice, and its authentication failure
// limit.
#pragma once

#include "settings/password_dlg.h"

class CSetPasswordDlg : public CPasswordDlg {
 public:
  // Both password texts start as `password`.
  CSetPasswordDlg(wxWindow* parent, const wxString& password, uint8_t retryLimit);

  wxString password;
  wxString confirmPassword;

 protected:
  // The password is not empty, both texts match and the limit lies in 1..99.
  bool OkAllowed() const override;
};
