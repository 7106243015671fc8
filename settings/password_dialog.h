// What the two password dialogs share: password edits that take at most 32
// UTF-16 units and hand their text to a member on every change, the failure
// limit edit with its two characters, and an OK button that follows each
// dialog's own rule. Each dialog collects its values only; the main dialog
// writes them to the drive.
#pragma once

#include <cstdint>
#include <vector>

#include "device/secret_text.h"
#include "ui/template_dialog.h"

class PasswordDialog : public ui::TemplateDialog {
 public:
  uint8_t retryLimit;

 protected:
  // A `retryLimit` of 0 leaves the limit edit empty.
  PasswordDialog(wxWindow* parent, const ui::DialogTemplate& dialogTemplate, uint8_t retryLimit);

  // In template order; the first has the keyboard when the dialog opens. The
  // edit starts with the member's text and keeps the member equal to its own.
  void BindPasswordEdit(int id, orsel::SecretText& member);
  virtual bool OkAllowed() const = 0;

  // Each text set here raises its change notice at once, so the members are
  // re-read and OK follows the rule.
  void OnInitDialog() override;

 private:
  void UpdateOkButton();

  struct PasswordEdit {
    int id;
    orsel::SecretText* member;
  };
  std::vector<PasswordEdit> passwordEdits_;
};
