// The device error box: the text of a failed operation's error record, with
// the error icon, owned by the program's dialog.
#pragma once

#include "device/error_info.h"
#include "orselctrl.h"

class wxWindow;

namespace drive_ui {

void ReportDeviceError(wxWindow* owner, const orsel::ErrorInfo& error);

// Reads the error record of the operation that just failed on `handle` into
// a fresh record and reports it.
void ReportLastDeviceError(wxWindow* owner, ORSEL_HANDLE handle);

}  // namespace drive_ui
