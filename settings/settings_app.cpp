// The Settings program: its one dialog, run once.
#include <wx/app.h>

#include "drive_ui/program_app.h"
#include "settings/settings_dialog.h"

class SettingsApp : public drive_ui::ProgramApp<SettingsDialog> {
 public:
  SettingsApp() : ProgramApp("orsel-settings") {}
};

wxIMPLEMENT_APP(SettingsApp);
