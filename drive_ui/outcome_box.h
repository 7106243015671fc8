// The dialogs' side of the drive sequences: their questions and their
// notices as message boxes owned by the program's dialog.
#pragma once

#include "device/sequence_outcome.h"
#include "drive_ui/rules/closing.h"
#include "ui/message_box.h"

class wxWindow;

namespace ui {
class TemplateDialog;
}

namespace drive_ui {

ui::MessageIcon IconOf(orsel::NoticeKind kind);

// Yes/No boxes with the question's icon.
orsel::AskUser AskInBoxes(wxWindow* owner);

// The outcome's notice, if any, in an OK box; once it is closed, the pause
// the outcome asks for, which holds the whole thread.
void ShowOutcome(wxWindow* owner, const orsel::SequenceOutcome& outcome);
// The same, then the dialog ends with `closeResult` when `closing`, the
// sequence's closing rule's answer for the outcome, says so.
void ConcludeSequence(ui::TemplateDialog& dialog, const orsel::SequenceOutcome& outcome, Closing closing,
                      int closeResult);

}  // namespace drive_ui
