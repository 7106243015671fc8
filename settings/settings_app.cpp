// The Settings program: its one dialog, run once.
#include <wx/app.h>

#include "drive_ui/program_app.h"
#include "settings/settings_dlg.h"

class CSettingsApp : public drive_ui::ProgramApp<CSettingsDlg> {
 public:
  CSettingsApp() : ProgramApp("orsel-settings") {}
};

wxIMPLEMENT_APP(CSettingsApp);
