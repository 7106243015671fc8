/*
 * Connects the drive sequences to message boxes: a sequence asks its questions through the
 * callable made here, and its outcome is then shown, followed by the pause and the closing it
 * calls for.
 */
#include "drive_ui/outcome_box.h"

#include "ui/blocking_sleep.h"
#include "ui/template_dialog.h"
#include "ui/utf16.h"

namespace drive_ui {

ui::MessageIcon IconOf(orsel::NoticeKind kind) {
  switch (kind) {
    case orsel::NoticeKind::kInformation:
      return ui::MessageIcon::kInformation;
    case orsel::NoticeKind::kError:
      return ui::MessageIcon::kError;
    // Leaves the switch for the return below, which also serves a value outside the enumerators.
    case orsel::NoticeKind::kWarning:
      break;
  }
  return ui::MessageIcon::kWarning;
}

orsel::AskUser AskInBoxes(wxWindow* owner) {
  // Holds the bare owner pointer, so the window must outlive the callable. An answer other than
  // kYes counts as no.
  return [owner](const orsel::Notice& question) {
    const bool yes = ui::ShowMessage(owner, ui::FromUtf8(question.text), ui::MessageButtons::kYesNo,
                                     IconOf(question.kind)) == ui::MessageAnswer::kYes;
    return yes ? orsel::Answer::kYes : orsel::Answer::kNo;
  };
}

void ShowOutcome(wxWindow* owner, const orsel::SequenceOutcome& outcome) {
  if (outcome.notice)
    ui::ShowMessage(owner, ui::FromUtf8(outcome.notice->text), ui::MessageButtons::kOk,
                    IconOf(outcome.notice->kind));
  if (outcome.pauseAfterNotice.count() > 0) ui::BlockingSleep(outcome.pauseAfterNotice);
}

void ConcludeSequence(ui::TemplateDialog& dialog, const orsel::SequenceOutcome& outcome, Closing closing,
                      int closeResult) {
  ShowOutcome(&dialog, outcome);
  if (closing == Closing::kCloses) dialog.EndDialog(closeResult);
}

}  // namespace drive_ui
