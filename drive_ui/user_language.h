// The programs' texts in the user's language: the catalogue of the "orsel"
// domain, loaded by wxWidgets, for the wx texts (ui::Translated) and for the texts the
// wx-free layers make (orsel::Tr) alike. The language is chosen as for every
// front end (text/ui_language.h); Japanese, the source language, needs no
// catalogue.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

namespace drive_ui {

// Loads the catalogue the user's environment asks for, if there is one.
void UseUserLanguage();

// Loads the catalogue of `language` from `folders`; "" returns to the source
// texts. False when no such catalogue is found (the texts stay Japanese).
bool UseLanguage(const std::string& language, const std::vector<wxString>& folders);

}  // namespace drive_ui
