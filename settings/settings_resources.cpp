/*
 * Describes the program's dialogs as data and supplies its icon and the text of its About menu
 * item. Each template function returns a fresh value holding a title, dimensions and a list of
 * controls, from which the dialog classes build their windows. The control ids tie the two sides
 * together: the handlers find a control by the id given here. Template texts are only marked for
 * translation with wxTRANSLATE, which returns them unchanged, so translating them is left to the
 * code that uses the template.
 */
#include "settings/settings_resources.h"

#include <wx/translation.h>

#include "ui/about_dialog.h"
#include "ui/translated.h"

namespace settings {

namespace {
#include "settings/resources/settings_icon.xpm"
}  // namespace

// Rows marked kUnnumbered are fixed labels that no handler addresses; the other rows carry the ids
// the main dialog uses. The order of the radio rows matters: kGroupStart on the days button opens
// the group and the minutes button joins it by following, which makes the two exclude each other.
// kDigitsOnly keeps signs and letters from being typed into the period, whose length the dialog
// limits separately according to the unit.
ui::DialogTemplate SettingsDialogTemplate() {
  using ui::ControlKind;
  using ui::kBorder;
  using ui::kTabStop;
  using ui::kUnnumbered;
  // The capacity and clock texts only show the layout; start-up replaces or
  // empties them. The capacity texts are wide enough for any figure the
  // drive can report (up to 4294967295 MB), with room for a wider font.
  return ui::DialogTemplate{
      wxTRANSLATE("Orsel設定"),
      319,
      245,
      9,
      {
          {kOkButton, ControlKind::kDefaultButton, "OK", 194, 222, 50, 16, kTabStop},
          {kCancelButton, ControlKind::kPushButton, wxTRANSLATE("キャンセル"), 254, 222, 50, 16, kTabStop},
          {kTotalCapacityText, ControlKind::kStaticText, wxTRANSLATE("合計容量 xxxxx MB"), 11, 9, 80, 8},
          {kFreeCapacityText, ControlKind::kStaticText, wxTRANSLATE("空き容量 xxxxx MB"), 96, 9, 80, 8},
          {kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("PCタイム"), 190, 8, 25, 8},
          {kComputerClockText, ControlKind::kStaticText, "yyyy/mm/dd hh:mm:ss", 235, 7, 67, 8},
          {kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("デバイスタイム"), 190, 22, 38, 8},
          {kDriveClockText, ControlKind::kStaticText, "yyyy/mm/dd hh:mm:ss", 235, 21, 67, 8},
          {kSetClockButton, ControlKind::kPushButton, wxTRANSLATE("時刻設定"), 223, 35, 50, 14, kTabStop},
          {kAreaList, ControlKind::kReportList, "", 7, 22, 174, 74, kBorder | kTabStop},
          {kSetAreasButton, ControlKind::kPushButton, wxTRANSLATE("領域設定"), 40, 100, 50, 14, kTabStop},
          {kResetAreasButton, ControlKind::kPushButton, wxTRANSLATE("領域消去"), 96, 100, 50, 14, kTabStop},
          {kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("パスワード"), 10, 136, 28, 8},
          {kPasswordButton, ControlKind::kPushButton, wxTRANSLATE("パスワード設定"), 77, 132, 63, 14,
           kTabStop},
          {kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("暗号化キー自動消去"), 10, 161, 60, 8},
          {kEraseBox, ControlKind::kCheckBox, wxTRANSLATE("有効"), 78, 160, 30, 10, kTabStop},
          {kDaysRadio, ControlKind::kRadioButton, wxTRANSLATE("日"), 111, 160, 23, 10, ui::kGroupStart},
          {kMinutesRadio, ControlKind::kRadioButton, wxTRANSLATE("分(テスト用)"), 143, 160, 49, 10},
          {kPeriodEdit, ControlKind::kEdit, "", 119, 174, 33, 14, kBorder | kTabStop | ui::kDigitsOnly},
          {kUnnumbered, ControlKind::kStaticText,
           wxTRANSLATE("Orselドライブが上記の期間内にアクセスされない場合、暗号キーは自動消去されます。"), 74,
           192, 234, 8},
      }};
}

// Used while the drive is unconfigured, so it asks for no current password. The 32-character label
// is only text: changing it changes no limit. OK and Cancel carry the standard ids because the
// caller takes over the password and retry limit only when the dialog returns wxID_OK.
ui::DialogTemplate SetPasswordDialogTemplate() {
  using ui::ControlKind;
  // Shared by the password edits so that they all hide what is typed; the retry limit leaves
  // kPassword out and stays readable.
  constexpr unsigned kPasswordStyle = ui::kBorder | ui::kTabStop | ui::kPassword;
  return ui::DialogTemplate{
      wxTRANSLATE("パスワード設定"),
      284,
      120,
      8,
      {
          {ui::kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("パスワード"), 8, 11, 32, 8},
          {kPasswordEdit, ControlKind::kEdit, "", 71, 7, 168, 14, kPasswordStyle},
          {ui::kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("パスワード(確認)"), 8, 27, 54, 8},
          {kConfirmEdit, ControlKind::kEdit, "", 72, 24, 167, 14, kPasswordStyle},
          {ui::kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("最大32文字または数値"), 113, 41, 76, 8},
          {ui::kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("パスワード認証失敗制限回数"), 12, 64, 96,
           8},
          {kRetryLimitEdit, ControlKind::kEdit, "", 113, 61, 34, 14, ui::kBorder | ui::kTabStop},
          {ui::kUnnumbered, ControlKind::kStaticText,
           wxTRANSLATE("パスワード認証の失敗回数が\nこの設定値を超えると暗号化キーは失われます。"), 156, 59,
           116, 27},
          {wxID_OK, ControlKind::kDefaultButton, "OK", 148, 99, 50, 14, ui::kTabStop},
          {wxID_CANCEL, ControlKind::kPushButton, wxTRANSLATE("キャンセル"), 204, 99, 50, 14, ui::kTabStop},
      }};
}

// Used for a drive that is already configured, and so adds the current password above the new one
// and its confirmation. It shares kRetryLimitEdit with the set-password template; the password
// button opens one dialog or the other, never both.
ui::DialogTemplate ChangePasswordDialogTemplate() {
  using ui::ControlKind;
  constexpr unsigned kPasswordStyle = ui::kBorder | ui::kTabStop | ui::kPassword;
  return ui::DialogTemplate{
      wxTRANSLATE("パスワード変更"),
      281,
      132,
      8,
      {
          {ui::kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("現在のパスワード"), 9, 9, 55, 8},
          {kCurrentPasswordEdit, ControlKind::kEdit, "", 93, 7, 163, 14, kPasswordStyle},
          {ui::kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("新しいパスワード"), 10, 25, 53, 8},
          {kNewPasswordEdit, ControlKind::kEdit, "", 93, 23, 163, 14, kPasswordStyle},
          {ui::kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("新しいパスワード(確認)"), 10, 41, 74, 8},
          {kNewConfirmEdit, ControlKind::kEdit, "", 93, 39, 163, 14, kPasswordStyle},
          {ui::kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("最大32文字または数値"), 133, 56, 76, 8},
          {ui::kUnnumbered, ControlKind::kStaticText, wxTRANSLATE("パスワード認証失敗制限回数"), 12, 80, 96,
           8},
          {kRetryLimitEdit, ControlKind::kEdit, "", 113, 77, 34, 14, ui::kBorder | ui::kTabStop},
          {ui::kUnnumbered, ControlKind::kStaticText,
           wxTRANSLATE("パスワード認証の失敗回数が\nこの設定値を超えると暗号化キーは失われます。"), 156, 75,
           116, 27},
          {wxID_OK, ControlKind::kDefaultButton, "OK", 146, 111, 50, 14, ui::kTabStop},
          {wxID_CANCEL, ControlKind::kPushButton, wxTRANSLATE("キャンセル"), 206, 111, 50, 14, ui::kTabStop},
      }};
}

// The title is marked for translation, while the version line is a plain string and reads the same
// in every language.
ui::DialogTemplate AboutDialogTemplate() {
  return ui::AboutTemplate(wxTRANSLATE("バージョン情報 Settings"), "Settings Version 1.0");
}

// Lists the templates by hand, so a new template function has to be added here as well to be
// included.
std::vector<ui::DialogTemplate> DialogTemplates() {
  return {SettingsDialogTemplate(), AboutDialogTemplate(), SetPasswordDialogTemplate(),
          ChangePasswordDialogTemplate()};
}

// Translated at the moment of the call, unlike the template texts, so the language must be set up
// before this runs. The ampersand makes A the item's keyboard mnemonic.
wxString AboutItemText() {
  return ui::Translated("バージョン情報 Settings(&A)...");
}

// Builds a new icon from the XPM data compiled in above, which the unnamed namespace keeps private
// to this source. The main dialog calls this once and uses the result for its own window and the
// About box. As wxIcon is a GUI object, wxWidgets must be initialised first.
wxIcon ApplicationIcon() {
  return wxIcon(kSettingsIconXpm);
}

}  // namespace settings
