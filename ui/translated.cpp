#include "ui/translated.h"

#include <wx/translation.h>

#include "ui/utf16.h"

namespace ui {

wxString Translated(orsel::SourceText text) {
  // wx would look up the empty text and answer with the catalogue's header.
  if (text.Empty()) return wxString();
  return wxGetTranslation(FromUtf8(text.AsWritten()));
}

}  // namespace ui
