#include "ui/message_box.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

namespace ui {

MessageIcon EffectiveIcon(MessageButtons buttons, MessageIcon requested) {
  if (requested != MessageIcon::Default) return requested;
  return buttons == MessageButtons::YesNo ? MessageIcon::Question : MessageIcon::Warning;
}

wxString ProgramName() {
  return wxTheApp ? wxTheApp->GetAppName() : wxString();
}

namespace {

long IconStyle(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return wxICON_INFORMATION;
    case MessageIcon::Question:
      return wxICON_QUESTION;
    case MessageIcon::Error:
      return wxICON_ERROR;
    case MessageIcon::Warning:
    case MessageIcon::Default:
      break;
  }
  return wxICON_WARNING;
}

}  // namespace

MessageAnswer ShowMessage(wxWindow* owner, const wxString& text, MessageButtons buttons, MessageIcon icon) {
  long style = (buttons == MessageButtons::YesNo ? wxYES_NO : wxOK) | IconStyle(EffectiveIcon(buttons, icon));
  wxMessageDialog box(owner, text, ProgramName(), style);
  switch (box.ShowModal()) {
    case wxID_YES:
      return MessageAnswer::Yes;
    case wxID_NO:
    case wxID_CANCEL:
      return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    default:
      return MessageAnswer::Ok;
  }
}

}  // namespace ui
