#include "settings/set_password_dlg.h"

#include "device/auth_key.h"
#include "settings/rules/password_rules.h"
#include "ui/utf16.h"

namespace {

ui::DialogTemplate SetPasswordTemplate() {
  using ui::ControlKind;
  constexpr unsigned kPasswordStyle = ui::kBorder | ui::kTabStop | ui::kPassword;
  return ui::DialogTemplate{
      "パスワード設定",
      284,
      120,
      8,
      {
          {ui::kUnnumbered, ControlKind::StaticText, "パスワード", 8, 11, 32, 8},
          {CSetPasswordDlg::kPasswordEdit, ControlKind::Edit, "", 71, 7, 168, 14, kPasswordStyle},
          {ui::kUnnumbered, ControlKind::StaticText, "パスワード(確認)", 8, 27, 54, 8},
          {CSetPasswordDlg::kConfirmEdit, ControlKind::Edit, "", 72, 24, 167, 14, kPasswordStyle},
          {ui::kUnnumbered, ControlKind::StaticText, "最大32文字または数値", 113, 41, 76, 8},
          {ui::kUnnumbered, ControlKind::StaticText, "パスワード認証失敗制限回数", 12, 64, 96, 8},
          {CSetPasswordDlg::kRetryLimitEdit, ControlKind::Edit, "", 113, 61, 34, 14,
           ui::kBorder | ui::kTabStop},
          {ui::kUnnumbered, ControlKind::StaticText,
           "パスワード認証の失敗回数が\nこの設定値を超えると暗号化キーは失われます。", 156, 59, 116, 27},
          {ui::IDOK, ControlKind::DefaultButton, "OK", 148, 99, 50, 14, ui::kTabStop},
          {ui::IDCANCEL, ControlKind::PushButton, "キャンセル", 204, 99, 50, 14, ui::kTabStop},
      }};
}

}  // namespace

CSetPasswordDlg::CSetPasswordDlg(wxWindow* parent, const wxString& password, uint8_t retryLimit)
    : ui::TemplateDialog(parent, SetPasswordTemplate()),
      password(password),
      confirmPassword(password),
      retryLimit(retryLimit) {
  OnTextChange(kPasswordEdit, &CSetPasswordDlg::OnPasswordEditChange);
  OnTextChange(kConfirmEdit, &CSetPasswordDlg::OnConfirmEditChange);
  OnTextChange(kRetryLimitEdit, &CSetPasswordDlg::OnRetryLimitEditChange);
}

// Each text set here raises its change notice at once, so the members are
// re-read and OK follows the rule without a call of its own.
void CSetPasswordDlg::OnInitDialog() {
  SetTypingLimit(kPasswordEdit, orsel::kMaxPasswordUnits);
  SetControlText(kPasswordEdit, password);
  SetTypingLimit(kConfirmEdit, orsel::kMaxPasswordUnits);
  SetControlText(kConfirmEdit, password);
  SetTypingLimit(kRetryLimitEdit, settings::kRetryLimitChars);
  if (retryLimit != 0) SetControlText(kRetryLimitEdit, ui::FromUtf16(settings::RetryLimitText(retryLimit)));
  Control(kPasswordEdit)->SetFocus();
}

void CSetPasswordDlg::UpdateOkButton() {
  EnableControl(ui::IDOK,
                settings::CanSetPassword(ui::ToUtf16(password), ui::ToUtf16(confirmPassword), retryLimit));
}

void CSetPasswordDlg::OnPasswordEditChange() {
  password = ControlText(kPasswordEdit);
  UpdateOkButton();
}

void CSetPasswordDlg::OnConfirmEditChange() {
  confirmPassword = ControlText(kConfirmEdit);
  UpdateOkButton();
}

void CSetPasswordDlg::OnRetryLimitEditChange() {
  retryLimit = settings::ParseRetryLimit(ui::ToUtf16(ControlText(kRetryLimitEdit)));
  UpdateOkButton();
}
