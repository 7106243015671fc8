#include "drive_ui/drive_discovery_step.h"

#include "drive_ui/device_error_report.h"
#include "ui/template_dialog.h"
#include "ui/utf16.h"

namespace drive_ui {

orsel::DiscoveryResult DiscoverDriveOrClose(ui::TemplateDialog& dialog) {
  const orsel::DiscoveryResult found = orsel::DiscoverDrive();
  switch (found.outcome) {
    case orsel::DiscoveryOutcome::kFound:
      return found;
    case orsel::DiscoveryOutcome::kStatusReadFailed:
      ReportLastDeviceError(&dialog, found.handle);
      break;
    case orsel::DiscoveryOutcome::kNoDrive:
    case orsel::DiscoveryOutcome::kMoreThanOneDrive:
    case orsel::DiscoveryOutcome::kNoHandle:
      ui::ShowMessage(&dialog, ui::FromUtf8(orsel::DiscoveryMessage(found.outcome)));
      break;
  }
  dialog.EndDialog(ui::IDCANCEL);
  return found;
}

}  // namespace drive_ui
