// Planning the two-area layout of an unconfigured drive, and returning a
// drive to the unconfigured state.
#include "drive_ui/outcome_box.h"
#include "settings/rules/area_layout.h"
#include "settings/rules/settings_actions.h"
#include "settings/settings_dialog.h"

using namespace settings;

void SettingsDialog::OnSetAreasButton() {
  const AreasPlanning planning = PlanAreas(form_, Device(), drive_ui::AskInBoxes(this));
  if (!planning.planned) return;
  ListAreas();
  if (planning.periodUnread) ReportDeviceError(*planning.periodUnread);
  ShowListedControls(ListedLayout::kPlanned);
  EnableControl(kSetAreasButton, false);
}

void SettingsDialog::OnResetAreasButton() {
  const orsel::SequenceOutcome outcome = Reset(form_, Device(), drive_ui::AskInBoxes(this));
  drive_ui::ConcludeSequence(*this, outcome, ClosingAfterAreaReset(outcome), wxID_OK);
}
