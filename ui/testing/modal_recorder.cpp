#include "ui/testing/modal_recorder.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

namespace ui::testing {

namespace {

MessageIcon IconOf(long style) {
  if (style & wxICON_ERROR) return MessageIcon::kError;
  if (style & wxICON_QUESTION) return MessageIcon::kQuestion;
  if (style & wxICON_INFORMATION) return MessageIcon::kInformation;
  if (style & wxICON_WARNING) return MessageIcon::kWarning;
  return MessageIcon::kDefault;
}

int ButtonId(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::kYes:
      return wxID_YES;
    case MessageAnswer::kNo:
      return wxID_NO;
    case MessageAnswer::kOk:
      break;
  }
  return wxID_OK;
}

}  // namespace

ModalRecorder::ModalRecorder() {
  Register();
}

ModalRecorder::~ModalRecorder() {
  Unregister();
}

void ModalRecorder::QueueAnswer(MessageAnswer answer) {
  answers_.push_back([answer](const RecordedBox&) { return answer; });
}

void ModalRecorder::QueueAnswer(BoxAnswer answer) {
  answers_.push_back(std::move(answer));
}

void ModalRecorder::QueueDialog(DialogAction action) {
  dialogActions_.push_back(std::move(action));
}

std::vector<wxString> ModalRecorder::BoxTexts() const {
  std::vector<wxString> texts;
  for (const RecordedBox& box : boxes_) texts.push_back(box.text);
  return texts;
}

void ModalRecorder::Clear() {
  boxes_.clear();
  dialogTitles_.clear();
}

int ModalRecorder::Enter(wxDialog* dialog) {
  if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
    long style = box->GetMessageDialogStyle();
    RecordedBox recorded{box->GetTitle(), box->GetMessage(), IconOf(style),
                         (style & wxYES_NO) ? MessageButtons::kYesNo : MessageButtons::kOk};
    boxes_.push_back(recorded);
    MessageAnswer answer =
        recorded.buttons == MessageButtons::kYesNo ? MessageAnswer::kYes : MessageAnswer::kOk;
    if (!answers_.empty()) {
      BoxAnswer next = std::move(answers_.front());
      answers_.pop_front();
      answer = next(recorded);
    }
    return ButtonId(answer);
  }
  dialogTitles_.push_back(dialog->GetTitle());
  if (dialogActions_.empty()) {
    ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetTitle().utf8_str().data();
    return wxID_CANCEL;
  }
  DialogAction action = std::move(dialogActions_.front());
  dialogActions_.pop_front();
  return action(*dialog);
}

}  // namespace ui::testing
