// Stands in for the user at every modal box and dialog: lets each message box
// open for real, records what it shows (caption, text, the icon drawn left of
// the text, buttons, what a screen reader is told), then presses the button a
// script says; other dialogs are worked by queued actions.
#pragma once

#include <wx/modalhook.h>
#include <wx/window.h>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ui/message_box.h"

namespace ui {

// Test failures name the icon.
void PrintTo(MessageIcon icon, std::ostream* out);

}  // namespace ui

namespace ui::testing {

struct RecordedBox {
  wxString caption;  // the window's title
  wxString text;
  MessageIcon icon;  // the kind of the icon drawn; kDefault when none is
  MessageButtons buttons;
  // As found in the box's widgets.
  std::string iconName;      // the themed icon drawn, empty when none
  int iconPixels = 0;        // its width and height
  bool iconInTheme = false;  // the icon theme has it at that size (else GTK draws a stand-in)
  bool iconLeftOfText = false;
  std::vector<std::string> buttonLabels;  // in the box's order, mnemonics marked with _
  std::string defaultButton;              // label of the button Enter presses, if any
  bool alert = false;                     // its accessible role
  std::string accessibleName;
  // The window the box stands over (transient for, in GTK's terms): the
  // compositor keeps the box with it; nullptr when none.
  wxWindow* parent = nullptr;
  bool modal = false;  // it blocks input to its parent
};

class ModalRecorder : public wxModalDialogHook {
 public:
  using BoxAnswer = std::function<MessageAnswer(const RecordedBox&)>;
  // Works the dialog (already initialised) and returns its result.
  using DialogAction = std::function<int(wxDialog&)>;

  ModalRecorder();
  ~ModalRecorder() override;

  // Answers for the next boxes, in order; once used up, an OK box is answered
  // OK and a Yes/No box Yes. An answer runs while its box stands open.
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
  static int AnswerShownBox(void* self);
  bool AnswerShownBox();

  std::deque<BoxAnswer> answers_;
  std::deque<DialogAction> dialogActions_;
  std::vector<RecordedBox> boxes_;
  std::vector<wxString> dialogTitles_;
  int waitingPolls_ = 0;
};

}  // namespace ui::testing
