/*
 * Shows a clock failure in a modal box and remembers it between ticks.
 */
#include "drive_ui/clock_failure_box.h"

#include "ui/message_box.h"
#include "ui/utf16.h"

namespace drive_ui {

void ClockFailureBox::OnConversion(wxWindow* owner, const std::optional<orsel::ClockFailure>& failure) {
  if (open_) return;
  if (!failure) {
    lastReported_.reset();
    return;
  }
  if (lastReported_ == failure) return;
  lastReported_ = failure;
  // Set before the modal call, because ticks that arrive inside it re-enter this method.
  open_ = true;
  ui::ShowMessage(owner, ui::FromUtf8(orsel::ClockFailureText(*failure)), ui::MessageButtons::kOk,
                  ui::MessageIcon::kError);
  open_ = false;
}

}  // namespace drive_ui
