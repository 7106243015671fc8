// The application object: runs the main dialog and ends with it. Its name,
// the caption of every box, is the executable's: Auth.
#include <wx/app.h>

#include <cstdint>
#include <optional>

#include "auth/auth_dialog.h"
#include "drive_ui/program_app.h"

class AuthApp : public drive_ui::ProgramApp<AuthDialog> {
 public:
  explicit AuthApp(std::optional<uint32_t> drive) : ProgramApp("orsel-auth", drive) {}

 protected:
  AuthDialog* MakeDialog() override { return new AuthDialog(Drive()); }
};

int main(int argc, char** argv) {
  return drive_ui::RunProgram<AuthApp>(drive_ui::Program::kAuth, argc, argv);
}
