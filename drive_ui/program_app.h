// The application object of a program that takes a password: a one-dialog
// program that keeps itself out of core files and takes up the user's
// language before its dialog opens.
#pragma once

#include "device/no_core_files.h"
#include "drive_ui/user_language.h"
#include "ui/dialog_app.h"

namespace drive_ui {

template <class MainDialog>
class ProgramApp : public ui::DialogApp<MainDialog> {
 public:
  bool OnInit() override {
    orsel::StayOutOfCoreFiles();
    UseUserLanguage();
    return ui::DialogApp<MainDialog>::OnInit();
  }
};

}  // namespace drive_ui
