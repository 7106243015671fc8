// The About item and the About box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "auth/tests/auth_dialog_fixture.h"
#include "ui/about_dialog.h"
#include "ui/utf16.h"

namespace auth::testing {
namespace {

using ::testing::ElementsAre;

// Collects the labels of the direct static-text children, in child order; other kinds of control
// are passed over and nested windows are not searched.
std::vector<wxString> StaticTexts(const wxWindow& window) {
  std::vector<wxString> texts;
  for (const wxWindow* child : window.GetChildren()) {
    if (auto* text = dynamic_cast<const wxStaticText*>(child)) texts.push_back(text->GetLabelText());
  }
  return texts;
}

TEST(AuthResourcesTest, AboutItemText) {
  EXPECT_EQ(AboutItemText(), ui::FromUtf8("バージョン情報 Auth(&A)..."));
}

TEST_F(AuthDialogTest, AboutItemOpensTheAboutBoxAndLeavesTheDialogOpen) {
  AuthDialogPtr dialog = OpenOnLockedDrive();
  int aboutResult = 0;
  // Has to be queued before the item is chosen, as it plays the user's part while the About box is
  // up.
  recorder_.QueueDialog([&](wxDialog& shown) {
    auto& about = dynamic_cast<ui::TemplateDialog&>(shown);
    EXPECT_EQ(about.GetTitle(), ui::FromUtf8("バージョン情報 Auth"));
    EXPECT_THAT(StaticTexts(about), ElementsAre("Auth Version 1.0"));
    auto* icon = dynamic_cast<wxStaticBitmap*>(about.Control(ui::kAboutIconControl));
    EXPECT_TRUE(icon && icon->GetBitmap().IsOk()) << "the application icon is shown";
    ui::testing::Click(about, wxID_OK);
    // If the click failed to end the box there is no result, and -1 makes the comparison with
    // wxID_OK fail.
    aboutResult = about.Result().value_or(-1);
    return aboutResult;
  });

  ui::testing::ChooseAboutItem(*dialog);

  EXPECT_THAT(recorder_.DialogTitles(), ElementsAre(ui::FromUtf8("バージョン情報 Auth")));
  EXPECT_EQ(aboutResult, wxID_OK);
  EXPECT_FALSE(dialog->Result().has_value());
  EXPECT_TRUE(dialog->IsTimerRunning());
  // OpenOnLockedDrive cleared the calls made at start-up, so a call found here would have come
  // after the dialog opened.
  EXPECT_TRUE(orsel::fake::Calls().empty()) << "the About box reads nothing";
}

}  // namespace
}  // namespace auth::testing
