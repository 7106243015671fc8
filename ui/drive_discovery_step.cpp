/*
 * Runs drive discovery for a dialog and returns the result. An outcome other than a found drive is
 * reported and then ends the dialog, so callers must check the outcome before going on.
 */
#include "ui/drive_discovery_step.h"

#include "ui/device_error_report.h"
#include "ui/template_dialog.h"
#include "ui/utf16.h"

namespace ui {

orsel::DiscoveryResult DiscoverDriveOrClose(TemplateDialog& dialog) {
  const orsel::DiscoveryResult found = orsel::DiscoverDrive();
  switch (found.outcome) {
    case orsel::DiscoveryOutcome::kFound:
      return found;
    case orsel::DiscoveryOutcome::kStatusReadFailed:
      // Details come from the handle here; the other failures are worded from the outcome alone.
      ReportLastDeviceError(&dialog, found.handle);
      break;
    case orsel::DiscoveryOutcome::kNoDrive:
    case orsel::DiscoveryOutcome::kMoreThanOneDrive:
    case orsel::DiscoveryOutcome::kNoHandle:
      ShowMessage(&dialog, FromUtf8(orsel::DiscoveryMessage(found.outcome)));
      break;
  }
  dialog.EndDialog(IDCANCEL);
  return found;
}

}  // namespace ui
