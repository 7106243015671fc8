// Every message box of the programs goes through here, so the caption (the
// program's name) and the icon rule hold in one place.
#pragma once

#include <wx/string.h>

class wxWindow;

namespace ui {

enum class MessageButtons { kOk, kYesNo };
// kDefault: warning for an OK-only box, question for a Yes/No box.
enum class MessageIcon { kDefault, kInformation, kWarning, kQuestion, kError };
enum class MessageAnswer { kOk, kYes, kNo };

// The icon the user sees for a requested one.
MessageIcon EffectiveIcon(MessageButtons buttons, MessageIcon requested);

// The program's name as message boxes carry it: the executable's file name.
wxString ProgramName();

MessageAnswer ShowMessage(wxWindow* owner, const wxString& text, MessageButtons buttons = MessageButtons::kOk,
                          MessageIcon icon = MessageIcon::kDefault);

}  // namespace ui
