// OK: writing the form to the drive, as one sequence for an unconfigured drive
// or as a password and period change for a configured, unlocked one.
#include "drive_ui/outcome_box.h"
#include "settings/rules/apply_settings.h"
#include "settings/settings_dialog.h"

using namespace settings;

void SettingsDialog::OnOkButton() {
  if (form_.InitialMode()) {
    const orsel::SequenceOutcome outcome = ApplyInitialSetup();
    drive_ui::ConcludeSequence(*this, outcome, ClosingAfterInitialSetup(outcome), wxID_OK);
  } else {
    const orsel::SequenceOutcome outcome = ApplyChanges();
    drive_ui::ConcludeSequence(*this, outcome, ClosingAfterChanges(outcome), wxID_OK);
  }
}

orsel::SequenceOutcome SettingsDialog::ApplyInitialSetup() const {
  return settings::ApplyInitialSetup(Device(),
                                     {.plannedTable = form_.Areas(),
                                      .password = form_.Password(),
                                      .retryLimit = form_.RetryLimit(),
                                      .erasePeriodSeconds = form_.InitialErasePeriod(IsTicked(kEraseBox))});
}

orsel::SequenceOutcome SettingsDialog::ApplyChanges() const {
  std::optional<PasswordChange> passwordChange;
  if (form_.PasswordChanged())
    passwordChange.emplace(PasswordChange{form_.CurrentPassword(), form_.Password(), form_.RetryLimit()});
  return settings::ApplyChanges(Device(), passwordChange, form_.ChangedErasePeriod(IsTicked(kEraseBox)));
}
