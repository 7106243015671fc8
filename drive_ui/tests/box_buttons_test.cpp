// The buttons of a box speak the language of its text, whatever the locale
// says (the test runs under C.UTF-8, where GTK's own labels are English),
// with their access keys and Yes as the default of a question.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <optional>
#include <string>
#include <vector>

#include "drive_ui/tests/scoped_language.h"
#include "ui/message_box.h"
#include "ui/testing/modal_recorder.h"

namespace drive_ui {
namespace {

using ui::MessageAnswer;
using ui::MessageButtons;
using Labels = std::vector<std::string>;

TEST(BoxButtonsTest, LabelsComeFromTheCatalogueOfTheText) {
  struct Case {
    const char* language;  // "": the source texts
    const char* text;
    Labels yesNo;  // in the box's order
    Labels ok;
  };
  const Case cases[] = {
      {"", "領域設定を初期化しても良いですか？", {"いいえ(_N)", "はい(_Y)"}, {"_OK"}},
      {"en", "Reset the area settings?", {"_No", "_Yes"}, {"_OK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.language ? c.language : "source texts");
    std::optional<testing::ScopedLanguage> language;
    if (*c.language) language.emplace(c.language);
    ui::testing::ModalRecorder recorder;
    recorder.QueueAnswer(MessageAnswer::kNo);
    EXPECT_EQ(ui::ShowMessage(nullptr, wxString::FromUTF8(c.text), MessageButtons::kYesNo),
              MessageAnswer::kNo);
    EXPECT_EQ(ui::ShowMessage(nullptr, wxString::FromUTF8(c.text), MessageButtons::kYesNo),
              MessageAnswer::kYes);
    EXPECT_EQ(ui::ShowMessage(nullptr, wxString::FromUTF8(c.text)), MessageAnswer::kOk);
    ASSERT_EQ(recorder.Boxes().size(), 3u);
    for (int question : {0, 1}) {
      EXPECT_EQ(recorder.Boxes()[question].buttonLabels, c.yesNo);
      EXPECT_EQ(recorder.Boxes()[question].defaultButton, c.yesNo[1]);
    }
    EXPECT_EQ(recorder.Boxes()[2].buttonLabels, c.ok);
  }
}

}  // namespace
}  // namespace drive_ui
