/*
 * Builds the dialog from its template, then puts the application icon into the template's icon
 * control.
 */
#include "settings/about_dlg.h"

#include "settings/settings_resources.h"
#include "ui/about_box.h"

CAboutDlg::CAboutDlg(wxWindow* parent) : ui::TemplateDialog(parent, settings::AboutDialogTemplate()) {
  SetControlIcon(ui::kAboutIconControl, settings::ApplicationIcon());
}
