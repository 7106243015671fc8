// A text written in the source language (UTF-8), as the user reads it: from
// the catalogue loaded for the user's language, else as written.
#pragma once

#include <wx/string.h>

#include "text/source_text.h"

namespace ui {

wxString Translated(orsel::SourceText text);

}  // namespace ui
