// The discovery step both main dialogs take while they initialise: find the
// one drive and read its status, or tell the user why not and end the dialog.
#pragma once

#include "device/drive_discovery.h"

namespace ui {
class TemplateDialog;
}

namespace drive_ui {

// Returns what was found (count, handle and status as far as they were read).
// Unless the outcome is kFound, the message or the device error box has been
// shown and the dialog has ended with IDCANCEL.
orsel::DiscoveryResult DiscoverDriveOrClose(ui::TemplateDialog& dialog);

}  // namespace drive_ui
