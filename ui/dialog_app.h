// The application object of a one-dialog program: it runs the main dialog
// modally and ends when the dialog closes, without a message loop of its own,
// with the exit status the dialog leaves, which becomes the process's number
// here. The program's name, the caption of its boxes, comes from the
// executable.
#pragma once

#include <wx/app.h>

namespace ui {

template <class MainDialog>
class DialogApp : public wxApp {
 public:
  // The command line is read before wx starts, not by wx.
  bool OnInit() override { return true; }

  int OnRun() override {
    MainDialog* dialog = MakeDialog();
    SetTopWindow(dialog);
    dialog->RunModal();
    const int status = static_cast<int>(dialog->ExitStatus());
    dialog->Destroy();
    return status;
  }

 protected:
  virtual MainDialog* MakeDialog() { return new MainDialog(); }
};

}  // namespace ui
