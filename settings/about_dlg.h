// The About box: the application icon, the program's name and version, OK.
#pragma once

#include "ui/template_dialog.h"

class CAboutDlg : public ui::TemplateDialog {
 public:
  explicit CAboutDlg(wxWindow* parent);
};
