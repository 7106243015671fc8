// One check of a dialog template as it is built on this display, in
// whatever language its texts are: no two controls overlap, every control
// lies inside the dialog, every text fits the room its control has, and the
// keyboard visits the controls in template order.
#pragma once

#include <wx/string.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/dialog_template.h"

namespace ui::testing {

// Texts the program puts into a control after the dialog is built (control
// number, UTF-8 text), the widest it can make; each must show whole, on the
// lines it has, in the control as the template built it.
using TextsSetLater = std::vector<std::pair<int, std::string>>;

void ExpectWellLaidOut(const DialogTemplate& dialogTemplate, const TextsSetLater& textsSetLater = {});

// Whether `text` holds a Japanese character (kana, kanji, full-width forms).
bool HasJapanese(const wxString& text);
// Under another language's catalogue: no caption or control text of the
// dialog is left in Japanese.
void ExpectNoJapaneseShown(const DialogTemplate& dialogTemplate);

}  // namespace ui::testing
