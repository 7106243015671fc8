// The first password of a drive, typed twice, and its authentication failure
// limit.
#pragma once

#include "settings/password_dialog.h"

class SetPasswordDialog : public PasswordDialog {
 public:
  // Both password texts start as `password`.
  SetPasswordDialog(wxWindow* parent, const orsel::SecretText& password, uint8_t retryLimit);

  orsel::SecretText password;
  orsel::SecretText confirmPassword;

 protected:
  // The password is not empty, both texts match and the limit lies in 1..99.
  bool OkAllowed() const override;
};
