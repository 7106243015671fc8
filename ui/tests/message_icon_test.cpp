/*
 * Calls the icon rule directly and checks that the default becomes a warning with an OK button and
 * a question with Yes/No, while the four explicit icons come back unchanged for both button sets.
 */
#include <gtest/gtest.h>

#include "ui/message_box.h"

namespace ui {
namespace {

TEST(MessageIconTest, DefaultDependsOnButtonsAndExplicitIconsStay) {
  EXPECT_EQ(EffectiveIcon(MessageButtons::kOk, MessageIcon::kDefault), MessageIcon::kWarning);
  EXPECT_EQ(EffectiveIcon(MessageButtons::kYesNo, MessageIcon::kDefault), MessageIcon::kQuestion);
  for (MessageButtons buttons : {MessageButtons::kOk, MessageButtons::kYesNo}) {
    for (MessageIcon icon :
         {MessageIcon::kInformation, MessageIcon::kWarning, MessageIcon::kQuestion, MessageIcon::kError}) {
      EXPECT_EQ(EffectiveIcon(buttons, icon), icon);
    }
  }
}

}  // namespace
}  // namespace ui
