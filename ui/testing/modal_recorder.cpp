#include "ui/testing/modal_recorder.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

namespace ui::testing {

namespace {

MessageIcon IconOf(long style) {
  if (style & wxICON_ERROR) return MessageIcon::Error;
  if (style & wxICON_QUESTION) return MessageIcon::Question;
  if (style & wxICON_INFORMATION) return MessageIcon::Information;
  if (style & wxICON_WARNING) return MessageIcon::Warning;
  return MessageIcon::Default;
}

int ButtonId(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::Yes:
      return wxID_YES;
    case MessageAnswer::No:
      return wxID_NO;
    case MessageAnswer::Ok:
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
                         (style & wxYES_NO) ? MessageButtons::YesNo : MessageButtons::Ok};
    boxes_.push_back(recorded);
    MessageAnswer answer = recorded.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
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
