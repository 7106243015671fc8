// The application object of a program that takes a password: a one-dialog
// program that keeps itself out of core files, takes up the user's language
// before its dialog opens and gives its windows the class its desktop entry
// names.
#pragma once

#include "device/no_core_files.h"
#include "drive_ui/user_language.h"
#include "ui/dialog_app.h"
#include "ui/window_class.h"

namespace drive_ui {

template <class MainDialog>
class ProgramApp : public ui::DialogApp<MainDialog> {
 public:
  // `desktopEntryId`: the desktop entry's name without ".desktop".
  explicit ProgramApp(const char* desktopEntryId) : desktopEntryId_(desktopEntryId) {}

  bool OnInit() override {
    orsel::StayOutOfCoreFiles();
    ui::UseWindowClass(desktopEntryId_);
    UseUserLanguage();
    return ui::DialogApp<MainDialog>::OnInit();
  }

 private:
  const char* desktopEntryId_;
};

}  // namespace drive_ui
