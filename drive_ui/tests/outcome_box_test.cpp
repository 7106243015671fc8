// The dialogs' side of the drive sequences: questions and notices as boxes,
// the pause after a notice, and the dialog ending as its closing says.
#include "drive_ui/outcome_box.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <chrono>
#include <vector>

#include "ui/blocking_sleep.h"
#include "ui/testing/modal_recorder.h"
#include "ui/tests/sample_dialog.h"

namespace drive_ui {
namespace {

using orsel::Notice;
using orsel::NoticeKind;
using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageIcon;
using namespace std::chrono_literals;

struct DestroyDialog {
  // wx windows are ended with Destroy() instead of delete, because wx may still hold pending
  // events for a top-level window and deletes it later itself.
  void operator()(wxDialog* dialog) const { dialog->Destroy(); }
};

// Swaps the blocking sleep for a recorder, so tests do not wait. It notes each requested length
// together with the number of boxes shown by then, which tells whether a pause came before or
// after the notice.
class OutcomeBoxTest : public ::testing::Test {
 protected:
  OutcomeBoxTest() {
    wxTheApp->SetAppName("Auth");
    // The former sleep function comes back as the return value and is kept for the destructor. The
    // replacement captures this, so it must not stay installed longer than the fixture lives.
    previousSleep_ = ui::ReplaceBlockingSleep([this](std::chrono::milliseconds pause) {
      pauses_.push_back(pause);
      boxesAtPause_.push_back(recorder_.Boxes().size());
    });
  }
  // A destructor's body runs before the members are destroyed, so the lambda is out of use before
  // the recorder and vectors it writes to are gone.
  ~OutcomeBoxTest() override { ui::ReplaceBlockingSleep(std::move(previousSleep_)); }

  ui::testing::ModalRecorder recorder_;
  std::vector<std::chrono::milliseconds> pauses_;
  std::vector<std::size_t> boxesAtPause_;

 private:
  ui::SleepFunction previousSleep_;
};

TEST_F(OutcomeBoxTest, NoticeInAnOkBoxThenThePauseThenTheEnding) {
  struct Case {
    const char* name;
    orsel::SequenceOutcome outcome;
    std::optional<MessageIcon> icon;  // none: no box
    std::optional<int> result;
    Closing closing;
  };
  // An empty result means the dialog was not ended. Two cases share the outcome Completed(): with
  // kCloses it gives wxID_OK, with kStaysOpen no result, so the closing argument decides and not
  // the ending of the sequence.
  const Case cases[] = {
      {.name = "information, closing",
       .outcome = orsel::Completed(Notice{"認証に成功しました。", NoticeKind::kInformation}),
       .icon = MessageIcon::kInformation,
       .result = wxID_OK,
       .closing = drive_ui::Closing::kCloses},
      {.name = "warning, closing with the caller's result",
       .outcome = orsel::Refused(Notice{"Orselがアンロック状態ではありません。", NoticeKind::kWarning}),
       .icon = MessageIcon::kWarning,
       .result = wxID_CANCEL,
       .closing = drive_ui::Closing::kCloses},
      {.name = "error, staying open, with a pause",
       .outcome = {.ending = orsel::Ending::kWrongPassword,
                   .notice = Notice{"認証に失敗しました。", NoticeKind::kError},
                   .pauseAfterNotice = 1000ms},
       .icon = MessageIcon::kError,
       .result = std::nullopt,
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "silent, closing",
       .outcome = orsel::Completed(),
       .icon = std::nullopt,
       .result = wxID_OK,
       .closing = drive_ui::Closing::kCloses},
      {.name = "done, yet staying open as the caller says",
       .outcome = orsel::Completed(),
       .icon = std::nullopt,
       .result = std::nullopt,
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "silent, staying",
       .outcome = orsel::Declined(),
       .icon = std::nullopt,
       .result = std::nullopt,
       .closing = drive_ui::Closing::kStaysOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder and both vectors belong to the fixture and live through the whole loop. Without
    // clearing, the second case would count two boxes where one is expected.
    recorder_.Clear();
    pauses_.clear();
    boxesAtPause_.clear();
    std::unique_ptr<ui::testing::SampleDialog, DestroyDialog> dialog(new ui::testing::SampleDialog());
    dialog->Initialise();
    // Cases that stay open still have to pass some result. They pass wxID_OK, and the last check
    // of the loop then shows that it was not used.
    const int closeResult = c.result.value_or(wxID_OK);
    ConcludeSequence(*dialog, c.outcome, c.closing, closeResult);
    if (c.icon) {
      ASSERT_EQ(recorder_.Boxes().size(), 1u);
      // The notice can be dereferenced here because the cases that name an icon are those whose
      // outcome carries a notice.
      EXPECT_EQ(recorder_.Boxes()[0].text, wxString::FromUTF8(c.outcome.notice->text));
      EXPECT_EQ(recorder_.Boxes()[0].icon, *c.icon);
      EXPECT_EQ(recorder_.Boxes()[0].buttons, MessageButtons::kOk);
      EXPECT_EQ(recorder_.Boxes()[0].caption, "Auth");
    } else {
      EXPECT_TRUE(recorder_.Boxes().empty());
    }
    if (c.outcome.pauseAfterNotice.count() > 0) {
      // For the third case this means one pause of 1000 ms with one box recorded by then; a
      // recorded count of 0 would mean the pause ran ahead of the notice.
      EXPECT_EQ(pauses_, std::vector<std::chrono::milliseconds>{c.outcome.pauseAfterNotice});
      EXPECT_EQ(boxesAtPause_, std::vector<std::size_t>{1}) << "the pause comes once the box is closed";
    } else {
      EXPECT_TRUE(pauses_.empty());
    }
    EXPECT_EQ(dialog->Result(), c.result);
  }
}

TEST_F(OutcomeBoxTest, QuestionsAreYesNoBoxesWithTheirIcon) {
  const orsel::AskUser ask = AskInBoxes(nullptr);
  const Notice question{"領域設定を初期化しても良いですか？", NoticeKind::kInformation};
  // Each answer is queued before its question, since the recorder stands in for the user while
  // ask() runs. Asking twice through the same function shows that yes and no are both passed on
  // and that nothing is remembered between questions.
  recorder_.QueueAnswer(MessageAnswer::kYes);
  EXPECT_EQ(ask(question), orsel::Answer::kYes);
  recorder_.QueueAnswer(MessageAnswer::kNo);
  EXPECT_EQ(ask(question), orsel::Answer::kNo);
  ASSERT_EQ(recorder_.Boxes().size(), 2u);
  for (const ui::testing::RecordedBox& box : recorder_.Boxes()) {
    EXPECT_EQ(box.text, wxString::FromUTF8(question.text));
    EXPECT_EQ(box.icon, MessageIcon::kInformation);
    EXPECT_EQ(box.buttons, MessageButtons::kYesNo);
  }
}

}  // namespace
}  // namespace drive_ui
