#include "ui/message_box.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

namespace ui {

MessageIcon EffectiveIcon(MessageButtons buttons, MessageIcon requested) {
  if (requested != MessageIcon::kDefault) return requested;
  return buttons == MessageButtons::kYesNo ? MessageIcon::kQuestion : MessageIcon::kWarning;
}

wxString ProgramName() {
  return wxTheApp ? wxTheApp->GetAppName() : wxString();
}

namespace {

long IconStyle(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation:
      return wxICON_INFORMATION;
    case MessageIcon::kQuestion:
      return wxICON_QUESTION;
    case MessageIcon::kError:
      return wxICON_ERROR;
    case MessageIcon::kWarning:
    case MessageIcon::kDefault:
      break;
  }
  return wxICON_WARNING;
}

}  // namespace

MessageAnswer ShowMessage(wxWindow* owner, const wxString& text, MessageButtons buttons, MessageIcon icon) {
  long style =
      (buttons == MessageButtons::kYesNo ? wxYES_NO : wxOK) | IconStyle(EffectiveIcon(buttons, icon));
  wxMessageDialog box(owner, text, ProgramName(), style);
  switch (box.ShowModal()) {
    case wxID_YES:
      return MessageAnswer::kYes;
    case wxID_NO:
    case wxID_CANCEL:
      return buttons == MessageButtons::kYesNo ? MessageAnswer::kNo : MessageAnswer::kOk;
    default:
      return MessageAnswer::kOk;
  }
}

}  // namespace ui
