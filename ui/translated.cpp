#include "ui/translated.h"

#include <wx/translation.h>

#include "ui/utf16.h"

namespace ui {

wxString Translated(const std::string& text) {
  // wx would look up the empty text and answer with the catalogue's header.
  if (text.empty()) return wxString();
  return wxGetTranslation(FromUtf8(text));
}

}  // namespace ui
