// The application object of a one-dialog program: it runs the main dialog
// modally and ends when the dialog closes, without a message loop of its own.
// The program's name, the caption of its boxes, comes from the executable.
#pragma once

#include <wx/app.h>

namespace ui {

template <class MainDialog>
class DialogApp : public wxApp {
 public:
  // The programs take no command line.
  bool OnInit() override { return true; }

  int OnRun() override {
    auto* dialog = new MainDialog();
    SetTopWindow(dialog);
    dialog->RunModal();
    dialog->Destroy();
    return 0;
  }
};

}  // namespace ui
