// The program's resource set: the templates of its dialogs, the About item's
// text and the application icon.
#pragma once

#include <wx/icon.h>
#include <wx/string.h>

#include <vector>

#include "ui/dialog_template.h"
#include "ui/template_dialog.h"

namespace settings {

// Controls of the main dialog.
inline constexpr int kOkButton = wxID_OK;
inline constexpr int kCancelButton = wxID_CANCEL;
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

// Controls of the password dialogs.
inline constexpr int kPasswordEdit = 1013;
inline constexpr int kConfirmEdit = 1014;
inline constexpr int kRetryLimitEdit = 1015;  // in both
inline constexpr int kCurrentPasswordEdit = 1016;
inline constexpr int kNewPasswordEdit = 1017;
inline constexpr int kNewConfirmEdit = 1018;

ui::DialogTemplate SettingsDialogTemplate();
ui::DialogTemplate AboutDialogTemplate();
ui::DialogTemplate SetPasswordDialogTemplate();
ui::DialogTemplate ChangePasswordDialogTemplate();
// Every template above, for checks that hold for all of them.
std::vector<ui::DialogTemplate> DialogTemplates();
wxString AboutItemText();
wxIcon ApplicationIcon();

}  // namespace settings
