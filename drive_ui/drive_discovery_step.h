// The discovery step both main dialogs take while they initialise: find the
// one drive and read its status, or tell the user why not and end the dialog.
#pragma once

#include <optional>

#include "device/device_status.h"
#include "orselctrl.h"

namespace ui {
class TemplateDialog;
}

namespace drive_ui {

struct FoundDrive {
  ORSEL_HANDLE handle = 0;
  orsel::DeviceStatus status;
};

// Empty when there is no drive to use: the discovery message or the device
// error box has then been shown and the dialog has ended with wxID_CANCEL.
std::optional<FoundDrive> DiscoverDriveOrClose(ui::TemplateDialog& dialog);

}  // namespace drive_ui
