/*
 * Runs drive discovery for a dialog; a result that carries a notice is shown in a box and ends the
 * dialog, yet is still returned to the caller.
 */
#include "drive_ui/drive_discovery_step.h"

#include "drive_ui/outcome_box.h"
#include "ui/template_dialog.h"
#include "ui/utf16.h"

namespace drive_ui {

orsel::DiscoveryResult DiscoverDriveOrClose(ui::TemplateDialog& dialog, std::optional<uint32_t> drive) {
  const orsel::DiscoveryResult found = orsel::DiscoverDrive(drive);
  if (const std::optional<orsel::Notice> notice = orsel::DiscoveryNotice(found)) {
    ui::ShowMessage(&dialog, ui::FromUtf8(notice->text), ui::MessageButtons::kOk, IconOf(notice->kind));
    dialog.EndDialog(wxID_CANCEL);
  }
  return found;
}

}  // namespace drive_ui
