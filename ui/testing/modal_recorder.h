// Stands in for the user at every modal box and dialog: records what each box
// said and answers from a script, so tests see exactly which boxes appeared.
#pragma once

#include <wx/modalhook.h>

#include <deque>
#include <functional>
#include <vector>

#include "ui/message_box.h"

namespace ui::testing {

struct RecordedBox {
  wxString caption;
  wxString text;
  MessageIcon icon;
  MessageButtons buttons;
};

class ModalRecorder : public wxModalDialogHook {
 public:
  using BoxAnswer = std::function<MessageAnswer(const RecordedBox&)>;
  // Works the dialog (already initialised) and returns its result.
  using DialogAction = std::function<int(wxDialog&)>;

  ModalRecorder();
  ~ModalRecorder() override;

  // Answers for the next boxes, in order; once used up, an OK box is answered
  // OK and a Yes/No box Yes.
  void QueueAnswer(MessageAnswer answer);
  void QueueAnswer(BoxAnswer answer);
  // Actions for the next dialogs that are not message boxes; a dialog with
  // no queued action is a test failure and is cancelled.
  void QueueDialog(DialogAction action);

  const std::vector<RecordedBox>& Boxes() const { return boxes_; }
  std::vector<wxString> BoxTexts() const;
  const std::vector<wxString>& DialogTitles() const { return dialogTitles_; }
  void Clear();

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog*) override {}

 private:
  std::deque<BoxAnswer> answers_;
  std::deque<DialogAction> dialogActions_;
  std::vector<RecordedBox> boxes_;
  std::vector<wxString> dialogTitles_;
};

}  // namespace ui::testing
