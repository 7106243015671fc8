// The application object of a program that takes a password: a one-dialog
// program that keeps itself out of core files, takes up the user's language
// before its dialog opens and gives its windows the class its desktop entry
// names.
#pragma once

#include <cstdint>
#include <optional>

#include "drive_ui/rules/program_command_line.h"
#include "drive_ui/user_language.h"
#include "process/no_core_files.h"
#include "ui/dialog_app.h"
#include "ui/window_class.h"

namespace drive_ui {

template <class MainDialog>
class ProgramApp : public ui::DialogApp<MainDialog> {
 public:
  // `desktopEntryId`: the desktop entry's name without ".desktop"; `drive`:
  // the one the command line chose.
  ProgramApp(const char* desktopEntryId, std::optional<uint32_t> drive)
      : desktopEntryId_(desktopEntryId), drive_(drive) {}

  bool OnInit() override {
    orsel::StayOutOfCoreFiles();
    ui::UseWindowClass(desktopEntryId_);
    UseUserLanguage();
    return ui::DialogApp<MainDialog>::OnInit();
  }

 protected:
  std::optional<uint32_t> Drive() const { return drive_; }

 private:
  const char* desktopEntryId_;
  std::optional<uint32_t> drive_;
};

// The program's main(): the command line is answered before wx starts, so
// that --help, --version and a mistake open no window and need no display;
// otherwise App, made from the chosen drive, runs.
template <class App>
int RunProgram(Program program, int argc, char** argv) {
  orsel::StayOutOfCoreFiles();
  const ProgramStart start = ReadProcessCommandLine(program, argc, argv);
  if (!start) return static_cast<int>(start.Error().status);
  wxApp::SetInstance(new App(start->drive));
  return wxEntry(argc, argv);
}

}  // namespace drive_ui
