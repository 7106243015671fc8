/*
 * Defines what the dialogs are built from: their templates, the About item's text and the icon.
 * The templates are returned by value and built anew at each call, so a caller may change its copy
 * freely.
 */
#include "auth/auth_resources.h"

#include <wx/translation.h>

#include "ui/about_dialog.h"
#include "ui/translated.h"

namespace auth {

namespace {
#include "auth/resources/auth_icon.xpm"
}  // namespace

// wxTRANSLATE only marks a text for the message catalogue and yields it unchanged, so the template
// holds source strings, not translated ones. The remaining-time caption has an id of its own
// because the dialog blanks it when erasure is off.
ui::DialogTemplate AuthDialogTemplate() {
  using ui::ControlKind;
  // The texts of 1000 and 1001 only show the layout; they are emptied before
  // the dialog is first shown.
  return ui::DialogTemplate{
      wxTRANSLATE("Orselパスワード認証"),
      268,
      83,
      8,
      {
          {ui::kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("デバイスタイム"), 109, 11, 48, 8},
          {kDeviceTimeText, ControlKind::kStaticText, "yyyy/mm/dd hh:mm:ss", 165, 10, 92, 8},
          {kRemainingTimeCaption, ControlKind::kStaticText, wxTRANSLATE("残り時間"), 109, 22, 45, 8},
          {kRemainingTimeText, ControlKind::kStaticText, wxTRANSLATE("dd日 hh時間 mm分"), 165, 21, 92, 8},
          {ui::kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("パスワードの入力"), 16, 38, 57, 8},
          {kPasswordEdit, ControlKind::kEdit, "", 81, 36, 180, 14,
           ui::kBorder | ui::kTabStop | ui::kPassword},
          {kAuthenticateButton, ControlKind::kDefaultButton, wxTRANSLATE("認証"), 154, 61, 50, 14,
           ui::kTabStop},
          {kCancelButton, ControlKind::kPushButton, wxTRANSLATE("キャンセル"), 211, 61, 50, 15, ui::kTabStop},
      }};
}

ui::DialogTemplate AboutDialogTemplate() {
  return ui::AboutTemplate(wxTRANSLATE("バージョン情報 Auth"), "Auth Version 1.0");
}

// A new template has to be added here as well, or checks that walk this list will miss it.
std::vector<ui::DialogTemplate> DialogTemplates() {
  return {AuthDialogTemplate(), AboutDialogTemplate()};
}

// The & marks A as the item's access key.
wxString AboutItemText() {
  return ui::Translated("バージョン情報 Auth(&A)...");
}

wxIcon ApplicationIcon() {
  return wxIcon(kAuthIconXpm);
}

}  // namespace auth
