// Every dialog of the program as built on the display: nothing overlaps,
// every text fits, the keyboard follows the template.
#include <gtest/gtest.h>

#include "settings/settings_resources.h"
#include "ui/testing/template_checks.h"

namespace settings::testing {
namespace {

TEST(SettingsTemplatesTest, EveryDialogIsWellLaidOut) {
  for (const ui::DialogTemplate& dialogTemplate : DialogTemplates())
    ui::testing::ExpectWellLaidOut(dialogTemplate);
}

}  // namespace
}  // namespace settings::testing
