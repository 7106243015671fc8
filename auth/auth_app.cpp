// The application object: runs the main dialog and ends with it. Its name,
// the caption of every box, is the executable's: Auth.
#include <wx/app.h>

#include "auth/auth_dlg.h"
#include "drive_ui/program_app.h"

class CAuthApp : public drive_ui::ProgramApp<CAuthDlg> {
 public:
  CAuthApp() : ProgramApp("orsel-auth") {}
};

wxIMPLEMENT_APP(CAuthApp);
