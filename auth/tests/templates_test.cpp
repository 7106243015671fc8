// Every dialog of the program as built on the display: nothing overlaps,
// every text fits, the keyboard follows the template.
#include <gtest/gtest.h>

#include "auth/auth_resources.h"
#include "ui/testing/template_checks.h"

namespace auth::testing {
namespace {

TEST(AuthTemplatesTest, EveryDialogIsWellLaidOut) {
  for (const ui::DialogTemplate& dialogTemplate : DialogTemplates())
    ui::testing::ExpectWellLaidOut(dialogTemplate);
}

}  // namespace
}  // namespace auth::testing
