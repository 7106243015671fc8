// The program's resource set: dialog templates 102 (the main dialog) and 100
// (About), string 101 (the About item) and icon 128 (the application icon).
#pragma once

#include <wx/icon.h>
#include <wx/string.h>

#include "ui/dialog_template.h"
#include "ui/template_dialog.h"

namespace auth {

// Controls of dialog 102.
inline constexpr int kDeviceTimeText = 1000;
inline constexpr int kRemainingTimeText = 1001;
inline constexpr int kPasswordEdit = 1002;
inline constexpr int kRemainingTimeCaption = 1003;
inline constexpr int kAuthenticateButton = ui::IDOK;
inline constexpr int kCancelButton = ui::IDCANCEL;

ui::DialogTemplate AuthDialogTemplate();   // 102
ui::DialogTemplate AboutDialogTemplate();  // 100
wxString AboutItemText();                  // 101
wxIcon ApplicationIcon();                  // 128

}  // namespace auth
