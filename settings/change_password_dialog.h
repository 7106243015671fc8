// A new password for a configured drive: the current one, the new one typed
// twice, and the authentication failure limit.
#pragma once

#include "settings/password_dialog.h"

class ChangePasswordDialog : public PasswordDialog {
 public:
  // The new and confirmation texts both start as `newPassword`.
  ChangePasswordDialog(wxWindow* parent, const orsel::SecretText& currentPassword,
                       const orsel::SecretText& newPassword, uint8_t retryLimit);

  orsel::SecretText currentPassword;
  orsel::SecretText newPassword;
  orsel::SecretText confirmPassword;

 protected:
  // The current and new passwords are not empty, the new one matches its
  // confirmation and the limit lies in 1..99. The new password may equal the
  // current one.
  bool OkAllowed() const override;
};
