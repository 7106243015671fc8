// The About box (dialog 100): the program's icon, name and version, and OK.
#pragma once

#include "ui/template_dialog.h"

class CAboutDlg : public ui::TemplateDialog {
 public:
  explicit CAboutDlg(wxWindow* parent);
};
