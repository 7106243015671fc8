// The Settings program: its one dialog, run once.
#include <wx/app.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "drive_ui/program_app.h"
#include "settings/settings_dialog.h"

// Hands the drive chosen at launch, if there is one, on to the one dialog.
class SettingsApp : public drive_ui::ProgramApp<SettingsDialog> {
 public:
  explicit SettingsApp(std::optional<uint32_t> drive) : ProgramApp("orsel-settings", drive) {}

 protected:
  SettingsDialog* MakeDialog() override {
    // Only the drive is set; the lock key stays empty and the time source stays std::time, the
    // defaults.
    SettingsDialogEnvironment environment;
    environment.drive = Drive();
    return new SettingsDialog(std::move(environment));
  }
};

int main(int argc, char** argv) {
  return drive_ui::RunProgram<SettingsApp>(drive_ui::Program::kSettings, argc, argv);
}
