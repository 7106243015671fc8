#include "ui/message_box.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include "ui/testing/modal_recorder.h"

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

TEST(MessageBoxTest, UnscriptedYesNoIsAnsweredYes) {
  ModalRecorder recorder;
  EXPECT_EQ(ShowMessage(nullptr, "sure?", MessageButtons::kYesNo, MessageIcon::kInformation),
            MessageAnswer::kYes);
  EXPECT_EQ(recorder.Boxes().at(0).icon, MessageIcon::kInformation);
}

}  // namespace
}  // namespace ui::testing
