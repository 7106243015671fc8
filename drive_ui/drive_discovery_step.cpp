#include "drive_ui/drive_discovery_step.h"

#include "device/drive_discovery.h"
#include "drive_ui/device_error_report.h"
#include "ui/template_dialog.h"
#include "ui/translated.h"
#include "ui/utf16.h"

namespace drive_ui {

std::optional<FoundDrive> DiscoverDriveOrClose(ui::TemplateDialog& dialog) {
  const orsel::DiscoveryResult found = orsel::DiscoverDrive();
  switch (found.outcome) {
    case orsel::DiscoveryOutcome::kFound:
      return FoundDrive{found.handle, found.status};
    case orsel::DiscoveryOutcome::kStatusReadFailed:
      ReportDeviceError(&dialog, found.error);
      break;
    case orsel::DiscoveryOutcome::kNoDrive:
    case orsel::DiscoveryOutcome::kMoreThanOneDrive:
    case orsel::DiscoveryOutcome::kNoHandle:
      ui::ShowMessage(&dialog, ui::Translated(orsel::DiscoveryMessage(found.outcome)));
      break;
  }
  dialog.EndDialog(wxID_CANCEL);
  return std::nullopt;
}

}  // namespace drive_ui
