#include "ui/message_box.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include "ui/testing/modal_recorder.h"

namespace ui::testing {
namespace {

TEST(MessageBoxTest, CaptionIsTheProgramNameAndIconFollowsTheRule) {
  wxTheApp->SetAppName("Auth");
  ModalRecorder recorder;
  recorder.QueueAnswer(MessageAnswer::Ok);
  recorder.QueueAnswer(MessageAnswer::No);
  recorder.QueueAnswer(MessageAnswer::Ok);

  EXPECT_EQ(ShowMessage(nullptr, "ok only"), MessageAnswer::Ok);
  EXPECT_EQ(ShowMessage(nullptr, "question", MessageButtons::YesNo), MessageAnswer::No);
  EXPECT_EQ(ShowMessage(nullptr, wxString::FromUTF8("エラー\n\nSENSE: 05-74-40"), MessageButtons::Ok,
                        MessageIcon::Error),
            MessageAnswer::Ok);

  ASSERT_EQ(recorder.Boxes().size(), 3u);
  for (const RecordedBox& box : recorder.Boxes()) EXPECT_EQ(box.caption, "Auth");
  EXPECT_EQ(recorder.Boxes()[0].icon, MessageIcon::Warning);
  EXPECT_EQ(recorder.Boxes()[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(recorder.Boxes()[1].icon, MessageIcon::Question);
  EXPECT_EQ(recorder.Boxes()[1].buttons, MessageButtons::YesNo);
  EXPECT_EQ(recorder.Boxes()[2].icon, MessageIcon::Error);
  EXPECT_EQ(recorder.Boxes()[2].text, wxString::FromUTF8("エラー\n\nSENSE: 05-74-40"));
}

TEST(MessageBoxTest, UnscriptedYesNoIsAnsweredYes) {
  ModalRecorder recorder;
  EXPECT_EQ(ShowMessage(nullptr, "sure?", MessageButtons::YesNo, MessageIcon::Information),
            MessageAnswer::Yes);
  EXPECT_EQ(recorder.Boxes().at(0).icon, MessageIcon::Information);
}

}  // namespace
}  // namespace ui::testing
