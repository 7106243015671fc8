#include "settings/settings_resources.h"

#include "ui/about_dlg.h"
#include "ui/utf16.h"

namespace settings {

namespace {
#include "settings/resources/settings_icon.xpm"
}  // namespace

ui::DialogTemplate SettingsDialogTemplate() {
  using ui::ControlKind;
  using ui::kBorder;
  using ui::kTabStop;
  using ui::kUnnumbered;
  // The capacity and clock texts only show the layout; start-up replaces or
  // empties them.
  return ui::DialogTemplate{
      "Orsel設定",
      319,
      245,
      9,
      {
          {kOkButton, ControlKind::DefaultButton, "OK", 194, 222, 50, 16, kTabStop},
          {kCancelButton, ControlKind::PushButton, "キャンセル", 254, 222, 50, 16, kTabStop},
          {kTotalCapacityText, ControlKind::StaticText, "合計容量 xxxxx MB", 11, 9, 60, 8},
          {kFreeCapacityText, ControlKind::StaticText, "空き容量 xxxxx MB", 86, 9, 58, 8},
          {kUnnumbered, ControlKind::StaticText, "PCタイム", 190, 8, 25, 8},
          {kComputerClockText, ControlKind::StaticText, "yyyy/mm/dd hh:mm:ss", 235, 7, 67, 8},
          {kUnnumbered, ControlKind::StaticText, "デバイスタイム", 190, 22, 38, 8},
          {kDriveClockText, ControlKind::StaticText, "yyyy/mm/dd hh:mm:ss", 235, 21, 67, 8},
          {kSetClockButton, ControlKind::PushButton, "時刻設定", 223, 35, 50, 14, kTabStop},
          {kAreaList, ControlKind::ReportList, "", 7, 22, 174, 74, kBorder | kTabStop},
          {kSetAreasButton, ControlKind::PushButton, "領域設定", 40, 100, 50, 14, kTabStop},
          {kResetAreasButton, ControlKind::PushButton, "領域消去", 96, 100, 50, 14, kTabStop},
          {kUnnumbered, ControlKind::StaticText, "パスワード", 10, 136, 28, 8},
          {kPasswordButton, ControlKind::PushButton, "パスワード設定", 77, 132, 63, 14, kTabStop},
          {kUnnumbered, ControlKind::StaticText, "暗号化キー自動消去", 10, 161, 60, 8},
          {kEraseBox, ControlKind::CheckBox, "有効", 78, 160, 30, 10, kTabStop},
          {kDaysRadio, ControlKind::RadioButton, "日", 111, 160, 23, 10, ui::kGroupStart},
          {kMinutesRadio, ControlKind::RadioButton, "分(テスト用)", 143, 160, 49, 10},
          {kPeriodEdit, ControlKind::Edit, "", 119, 174, 33, 14, kBorder | kTabStop | ui::kDigitsOnly},
          {kUnnumbered, ControlKind::StaticText,
           "Orselドライブが上記の期間内にアクセスされない場合、暗号キーは自動消去されます。", 74, 192, 234,
           8},
      }};
}

ui::DialogTemplate AboutDialogTemplate() {
  return ui::AboutTemplate("バージョン情報 Settings", "Settings Version 1.0");
}

wxString AboutItemText() {
  return ui::FromUtf8("バージョン情報 Settings(&A)...");
}

wxIcon ApplicationIcon() {
  return wxIcon(settings_icon_xpm);
}

}  // namespace settings
