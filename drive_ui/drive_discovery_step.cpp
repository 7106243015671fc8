#include "drive_ui/drive_discovery_step.h"

#include "drive_ui/device_error_report.h"
#include "ui/template_dialog.h"
#include "ui/utf16.h"

namespace drive_ui {

orsel::DiscoveryResult DiscoverDriveOrClose(ui::TemplateDialog& dialog, std::optional<uint32_t> drive) {
  const orsel::DiscoveryResult found = orsel::DiscoverDrive(drive);
  switch (found.outcome) {
    case orsel::DiscoveryOutcome::kFound:
      return found;
    case orsel::DiscoveryOutcome::kStatusReadFailed:
      ReportDeviceError(&dialog, found.error);
      break;
    case orsel::DiscoveryOutcome::kNoDrive:
    case orsel::DiscoveryOutcome::kMoreThanOneDrive:
    case orsel::DiscoveryOutcome::kNoHandle:
    case orsel::DiscoveryOutcome::kNoSuchDrive:
      ui::ShowMessage(&dialog, ui::FromUtf8(orsel::DiscoveryText(found)));
      break;
  }
  dialog.EndDialog(wxID_CANCEL);
  return found;
}

}  // namespace drive_ui
