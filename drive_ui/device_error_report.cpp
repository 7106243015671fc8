/*
 * Turns a device error record into its text and shows it in an error box with an OK button.
 */
#include "drive_ui/device_error_report.h"

#include "device/device_error.h"
#include "ui/message_box.h"
#include "ui/utf16.h"

namespace drive_ui {

void ReportDeviceError(wxWindow* owner, const orsel::ErrorInfo& error) {
  ui::ShowMessage(owner, ui::FromUtf8(orsel::DeviceErrorText(error)), ui::MessageButtons::kOk,
                  ui::MessageIcon::kError);
}

}  // namespace drive_ui
