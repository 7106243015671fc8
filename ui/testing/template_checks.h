// One check of a dialog template as it is built on this display, in
// whatever language its texts are: no two controls overlap, every control
// lies inside the dialog, every text fits the room its control has, and the
// keyboard visits the controls in template order.
#pragma once

#include "ui/dialog_template.h"

namespace ui::testing {

void ExpectWellLaidOut(const DialogTemplate& dialogTemplate);

}  // namespace ui::testing
