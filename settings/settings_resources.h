// The program's resource set: dialog templates 102 (the main dialog) and 100
// (About), string 101 (the About item) and icon 128 (the application icon).
#pragma once

#include <wx/icon.h>
#include <wx/string.h>

#include "ui/dialog_template.h"
#include "ui/template_dialog.h"

namespace settings {

// Controls of dialog 102.
inline constexpr int kOkButton = ui::IDOK;
inline constexpr int kCancelButton = ui::IDCANCEL;
inline constexpr int kTotalCapacityText = 1000;
inline constexpr int kFreeCapacityText = 1001;
inline constexpr int kComputerClockText = 1002;
inline constexpr int kDriveClockText = 1003;
inline constexpr int kSetClockButton = 1004;
inline constexpr int kAreaList = 1005;
inline constexpr int kSetAreasButton = 1006;
inline constexpr int kResetAreasButton = 1007;
inline constexpr int kPasswordButton = 1008;
inline constexpr int kEraseBox = 1009;
inline constexpr int kDaysRadio = 1010;
inline constexpr int kMinutesRadio = 1011;
inline constexpr int kPeriodEdit = 1012;

ui::DialogTemplate SettingsDialogTemplate();  // 102
ui::DialogTemplate AboutDialogTemplate();     // 100
wxString AboutItemText();                     // 101
wxIcon ApplicationIcon();                     // 128

}  // namespace settings
