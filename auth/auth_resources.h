// The program's resource set: the templates of its dialogs, the About item's
// text and the application icon.
#pragma once

#include <wx/icon.h>
#include <wx/string.h>

#include <vector>

#include "ui/dialog_template.h"
#include "ui/template_dialog.h"

namespace auth {

// Controls of the main dialog.
inline constexpr int kDeviceTimeText = 1000;
inline constexpr int kRemainingTimeText = 1001;
inline constexpr int kPasswordEdit = 1002;
inline constexpr int kRemainingTimeCaption = 1003;
inline constexpr int kAuthenticateButton = wxID_OK;
inline constexpr int kCancelButton = wxID_CANCEL;

ui::DialogTemplate AuthDialogTemplate();
ui::DialogTemplate AboutDialogTemplate();
// Every template above, for checks that hold for all of them.
std::vector<ui::DialogTemplate> DialogTemplates();
wxString AboutItemText();
wxIcon ApplicationIcon();

}  // namespace auth
