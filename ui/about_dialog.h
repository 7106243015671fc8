// The About box both programs show: the program's icon, name and version,
// and OK. Only the texts and the icon differ between them.
#pragma once

#include <wx/icon.h>

#include <string>

#include "ui/dialog_template.h"
#include "ui/template_dialog.h"

namespace ui {

inline constexpr int kAboutIconControl = 3;

// `caption` such as "バージョン情報 Auth", `versionText` such as "Auth Version 1.0".
DialogTemplate AboutTemplate(orsel::SourceText caption, orsel::SourceText versionText);

class AboutDialog : public TemplateDialog {
 public:
  AboutDialog(wxWindow* parent, const DialogTemplate& aboutTemplate, const wxIcon& icon);
};

// Runs the About box modally over `parent`; returns once it is closed.
void ShowAboutBox(wxWindow* parent, const DialogTemplate& aboutTemplate, const wxIcon& icon);

}  // namespace ui
