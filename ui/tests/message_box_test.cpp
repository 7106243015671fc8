#include "ui/message_box.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include "ui/testing/modal_recorder.h"
#include "ui/tests/sample_dialog.h"

namespace ui::testing {
namespace {

TEST(MessageBoxTest, CaptionIsTheProgramNameAndIconFollowsTheRule) {
  wxTheApp->SetAppName("Auth");
  ModalRecorder recorder;
  recorder.QueueAnswer(MessageAnswer::kOk);
  recorder.QueueAnswer(MessageAnswer::kNo);
  recorder.QueueAnswer(MessageAnswer::kOk);

  EXPECT_EQ(ShowMessage(nullptr, "ok only"), MessageAnswer::kOk);
  EXPECT_EQ(ShowMessage(nullptr, "question", MessageButtons::kYesNo), MessageAnswer::kNo);
  EXPECT_EQ(ShowMessage(nullptr, wxString::FromUTF8("エラー\n\nSENSE: 05-74-40"), MessageButtons::kOk,
                        MessageIcon::kError),
            MessageAnswer::kOk);

  ASSERT_EQ(recorder.Boxes().size(), 3u);
  for (const RecordedBox& box : recorder.Boxes()) EXPECT_EQ(box.caption, "Auth");
  EXPECT_EQ(recorder.Boxes()[0].icon, MessageIcon::kWarning);
  EXPECT_EQ(recorder.Boxes()[0].buttons, MessageButtons::kOk);
  EXPECT_EQ(recorder.Boxes()[1].icon, MessageIcon::kQuestion);
  EXPECT_EQ(recorder.Boxes()[1].buttons, MessageButtons::kYesNo);
  EXPECT_EQ(recorder.Boxes()[2].icon, MessageIcon::kError);
  EXPECT_EQ(recorder.Boxes()[2].text, wxString::FromUTF8("エラー\n\nSENSE: 05-74-40"));
}

// What each kind of box draws, and that the icon leaves what a screen reader
// and the keyboard get as they were: an alert named after the kind, the
// buttons with their mnemonics, Yes as the default of a question.
TEST(MessageBoxTest, EveryKindDrawsItsThemedIconLeftOfTheTextAndStaysAnAlert) {
  struct Case {
    MessageButtons buttons;
    MessageIcon requested;
    const char* iconName;
    const char* accessibleName;
  };
  const Case cases[] = {
      {MessageButtons::kOk, MessageIcon::kInformation, "dialog-information", "Information"},
      {MessageButtons::kOk, MessageIcon::kWarning, "dialog-warning", "Warning"},
      {MessageButtons::kOk, MessageIcon::kDefault, "dialog-warning", "Warning"},
      {MessageButtons::kOk, MessageIcon::kError, "dialog-error", "Error"},
      {MessageButtons::kYesNo, MessageIcon::kDefault, "dialog-question", "Question"},
      {MessageButtons::kYesNo, MessageIcon::kInformation, "dialog-information", "Information"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iconName + std::string(" for ") + c.accessibleName);
    ModalRecorder recorder;
    ShowMessage(nullptr, wxString::FromUTF8("一行目\n二行目"), c.buttons, c.requested);
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    const RecordedBox& box = recorder.Boxes()[0];
    EXPECT_EQ(box.iconName, c.iconName);
    EXPECT_EQ(box.iconPixels, 48);
    EXPECT_TRUE(box.iconInTheme);
    EXPECT_TRUE(box.iconLeftOfText);
    EXPECT_TRUE(box.alert);
    EXPECT_EQ(box.accessibleName, c.accessibleName);
    EXPECT_EQ(box.text, wxString::FromUTF8("一行目\n二行目"));
    if (c.buttons == MessageButtons::kYesNo) {
      EXPECT_EQ(box.buttonLabels, (std::vector<std::string>{"いいえ(_N)", "はい(_Y)"}));
      EXPECT_EQ(box.defaultButton, "はい(_Y)");
    } else {
      EXPECT_EQ(box.buttonLabels, (std::vector<std::string>{"_OK"}));
    }
  }
}

// The compositor keeps a box over its dialog only when the box names it as
// its parent; a box without one is a window of its own, which a Wayland
// desktop may open anywhere, behind the dialog it answers for.
TEST(MessageBoxTest, ABoxStandsOverTheDialogThatShowsItAndBlocksIt) {
  auto* mainDialog = new SampleDialog;
  mainDialog->Show();
  auto* over = new TemplateDialog(mainDialog, SampleTemplate());
  over->Show();
  struct Case {
    const char* name;
    wxWindow* owner;
  };
  for (const Case& c : {Case{"the main dialog", mainDialog}, Case{"a dialog over it", over}}) {
    SCOPED_TRACE(c.name);
    ModalRecorder recorder;
    ShowMessage(c.owner, "text", MessageButtons::kYesNo);
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    EXPECT_EQ(recorder.Boxes()[0].parent, c.owner);
    EXPECT_TRUE(recorder.Boxes()[0].modal);
  }
  over->Destroy();
  mainDialog->Destroy();
}

TEST(MessageBoxTest, UnscriptedYesNoIsAnsweredYes) {
  ModalRecorder recorder;
  EXPECT_EQ(ShowMessage(nullptr, "sure?", MessageButtons::kYesNo, MessageIcon::kInformation),
            MessageAnswer::kYes);
  EXPECT_EQ(recorder.Boxes().at(0).icon, MessageIcon::kInformation);
}

}  // namespace
}  // namespace ui::testing
