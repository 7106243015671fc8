// OK: writing the form to the drive, as one sequence for an unconfigured drive
// or as a password and period change for a configured, unlocked one.
#include "drive_ui/outcome_box.h"
#include "settings/rules/settings_actions.h"
#include "settings/settings_dialog.h"

using namespace settings;

void SettingsDialog::OnOkButton() {
  const orsel::SequenceOutcome outcome = Ok(form_, Device());
  drive_ui::ConcludeSequence(*this, outcome, ClosingAfterOk(form_, outcome), wxID_OK);
}
