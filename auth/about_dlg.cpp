/*
 * Builds the About dialog from its template and sets the application icon.
 */
#include "auth/about_dlg.h"

#include "auth/auth_resources.h"
#include "ui/about_box.h"

CAboutDlg::CAboutDlg(wxWindow* parent) : ui::TemplateDialog(parent, auth::AboutDialogTemplate()) {
  SetControlIcon(ui::kAboutIconControl, auth::ApplicationIcon());
}
