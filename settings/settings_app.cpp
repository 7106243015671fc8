// The Settings program: its one dialog, run once.
#include <wx/app.h>

#include "settings/settings_dlg.h"
#include "ui/dialog_app.h"

class CSettingsApp : public ui::DialogApp<CSettingsDlg> {};

wxIMPLEMENT_APP(CSettingsApp);
