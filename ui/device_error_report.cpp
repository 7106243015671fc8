/*
 * Shows a device error in a message box over the owner, either from given details or from those
 * read through a handle.
 */
#include "ui/device_error_report.h"

#include "device/device_error.h"
#include "ui/message_box.h"
#include "ui/utf16.h"

namespace ui {

void ReportDeviceError(wxWindow* owner, const orsel::ErrorInfo& error) {
  ShowMessage(owner, FromUtf8(orsel::DeviceErrorText(error)), MessageButtons::Ok, MessageIcon::Error);
}

void ReportLastDeviceError(wxWindow* owner, ORSEL_HANDLE handle) {
  ReportDeviceError(owner, orsel::ReadErrorInfo(handle));
}

}  // namespace ui
