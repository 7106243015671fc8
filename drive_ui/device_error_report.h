// The device error box: the text of a failed operation's error record, with
// the error icon, owned by the program's dialog.
#pragma once

#include "device/error_info.h"

class wxWindow;

namespace drive_ui {

void ReportDeviceError(wxWindow* owner, const orsel::ErrorInfo& error);

}  // namespace drive_ui
