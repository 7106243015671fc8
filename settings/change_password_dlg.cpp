#include "settings/change_password_dlg.h"

#include "device/auth_key.h"
#include "settings/rules/password_rules.h"
#include "ui/utf16.h"

namespace {

ui::DialogTemplate ChangePasswordTemplate() {
  using ui::ControlKind;
  constexpr unsigned kPasswordStyle = ui::kBorder | ui::kTabStop | ui::kPassword;
  return ui::DialogTemplate{
      "パスワード変更",
      281,
      132,
      8,
      {
          {ui::kUnnumbered, ControlKind::StaticText, "現在のパスワード", 9, 9, 55, 8},
          {CChangePasswordDlg::kCurrentEdit, ControlKind::Edit, "", 93, 7, 163, 14, kPasswordStyle},
          {ui::kUnnumbered, ControlKind::StaticText, "新しいパスワード", 10, 25, 53, 8},
          {CChangePasswordDlg::kNewEdit, ControlKind::Edit, "", 93, 23, 163, 14, kPasswordStyle},
          {ui::kUnnumbered, ControlKind::StaticText, "新しいパスワード(確認)", 10, 41, 74, 8},
          {CChangePasswordDlg::kConfirmEdit, ControlKind::Edit, "", 93, 39, 163, 14, kPasswordStyle},
          {ui::kUnnumbered, ControlKind::StaticText, "最大32文字または数値", 133, 56, 76, 8},
          {ui::kUnnumbered, ControlKind::StaticText, "パスワード認証失敗制限回数", 12, 80, 96, 8},
          {CChangePasswordDlg::kRetryLimitEdit, ControlKind::Edit, "", 113, 77, 34, 14,
           ui::kBorder | ui::kTabStop},
          {ui::kUnnumbered, ControlKind::StaticText,
           "パスワード認証の失敗回数が\nこの設定値を超えると暗号化キーは失われます。", 156, 75, 116, 27},
          {ui::IDOK, ControlKind::DefaultButton, "OK", 146, 111, 50, 14, ui::kTabStop},
          {ui::IDCANCEL, ControlKind::PushButton, "キャンセル", 206, 111, 50, 14, ui::kTabStop},
      }};
}

}  // namespace

CChangePasswordDlg::CChangePasswordDlg(wxWindow* parent, const wxString& currentPassword,
                                       const wxString& newPassword, uint8_t retryLimit)
    : ui::TemplateDialog(parent, ChangePasswordTemplate()),
      currentPassword(currentPassword),
      newPassword(newPassword),
      confirmPassword(newPassword),
      retryLimit(retryLimit) {
  OnTextChange(kCurrentEdit, &CChangePasswordDlg::OnCurrentEditChange);
  OnTextChange(kNewEdit, &CChangePasswordDlg::OnNewEditChange);
  OnTextChange(kConfirmEdit, &CChangePasswordDlg::OnConfirmEditChange);
  OnTextChange(kRetryLimitEdit, &CChangePasswordDlg::OnRetryLimitEditChange);
}

void CChangePasswordDlg::OnInitDialog() {
  SetTypingLimit(kCurrentEdit, orsel::kMaxPasswordUnits);
  SetControlText(kCurrentEdit, currentPassword);
  SetTypingLimit(kNewEdit, orsel::kMaxPasswordUnits);
  SetControlText(kNewEdit, newPassword);
  SetTypingLimit(kConfirmEdit, orsel::kMaxPasswordUnits);
  SetControlText(kConfirmEdit, confirmPassword);
  SetTypingLimit(kRetryLimitEdit, settings::kRetryLimitChars);
  if (retryLimit != 0) SetControlText(kRetryLimitEdit, ui::FromUtf16(settings::RetryLimitText(retryLimit)));
  UpdateOkButton();
  Control(kCurrentEdit)->SetFocus();
}

void CChangePasswordDlg::UpdateOkButton() {
  EnableControl(ui::IDOK, settings::CanChangePassword(ui::ToUtf16(currentPassword), ui::ToUtf16(newPassword),
                                                      ui::ToUtf16(confirmPassword), retryLimit));
}

void CChangePasswordDlg::OnCurrentEditChange() {
  currentPassword = ControlText(kCurrentEdit);
  UpdateOkButton();
}

void CChangePasswordDlg::OnNewEditChange() {
  newPassword = ControlText(kNewEdit);
  UpdateOkButton();
}

void CChangePasswordDlg::OnConfirmEditChange() {
  confirmPassword = ControlText(kConfirmEdit);
  UpdateOkButton();
}

void CChangePasswordDlg::OnRetryLimitEditChange() {
  retryLimit = settings::ParseRetryLimit(ui::ToUtf16(ControlText(kRetryLimitEdit)));
  UpdateOkButton();
}
