// The discovery step Auth's main dialog takes while it initialises: find the
// drive (the one attached, or the one the command line chose) and read its
// status, or tell the user why not and end the dialog. Settings takes its
// own through its start-up, which shows the same notices.
#pragma once

#include <cstdint>
#include <optional>

#include "device/drive_discovery.h"

namespace ui {
class TemplateDialog;
}

namespace drive_ui {

// Unless the outcome is kFound, the discovery message or the device error
// box has been shown and the dialog has ended with wxID_CANCEL.
orsel::DiscoveryResult DiscoverDriveOrClose(ui::TemplateDialog& dialog, std::optional<uint32_t> drive);

}  // namespace drive_ui
