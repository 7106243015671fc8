// The application object of a program that takes a password: a one-dialog
// program that keeps itself out of core files before its dialog opens.
#pragma once

#include "device/no_core_files.h"
#include "ui/dialog_app.h"

namespace drive_ui {

template <class MainDialog>
class ProgramApp : public ui::DialogApp<MainDialog> {
 public:
  bool OnInit() override {
    orsel::StayOutOfCoreFiles();
    return ui::DialogApp<MainDialog>::OnInit();
  }
};

}  // namespace drive_ui
