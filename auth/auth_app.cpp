// The application object: runs the main dialog and ends with it. Its name,
// the caption of every box, is the executable's: Auth.
#include <wx/app.h>

#include "auth/auth_dialog.h"
#include "drive_ui/program_app.h"

class AuthApp : public drive_ui::ProgramApp<AuthDialog> {
 public:
  AuthApp() : ProgramApp("orsel-auth") {}
};

wxIMPLEMENT_APP(AuthApp);
