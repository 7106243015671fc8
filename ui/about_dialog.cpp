/*
 * Describes the About box as template data, lets the base dialog build the controls from it, and
 * then puts in the icon, which a template has no field for.
 */
#include "ui/about_dialog.h"

namespace ui {

DialogTemplate AboutTemplate(orsel::SourceText caption, orsel::SourceText versionText) {
  return DialogTemplate{caption,
                        235,
                        55,
                        9,
                        {
                            {kAboutIconControl, ControlKind::kIcon, "", 11, 17, 20, 20},
                            {kUnnumbered, ControlKind::kStaticText, versionText, 40, 10, 119, 8},
                            {wxID_OK, ControlKind::kDefaultButton, "OK", 178, 7, 50, 16, kTabStop},
                        }};
}

AboutDialog::AboutDialog(wxWindow* parent, const DialogTemplate& aboutTemplate, const wxIcon& icon)
    : TemplateDialog(parent, aboutTemplate) {
  // Works only after the base constructor has created the icon control under this number.
  SetControlIcon(kAboutIconControl, icon);
}

void ShowAboutBox(wxWindow* parent, const DialogTemplate& aboutTemplate, const wxIcon& icon) {
  AboutDialog about(parent, aboutTemplate, icon);
  about.RunModal();
}

}  // namespace ui
