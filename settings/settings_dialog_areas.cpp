// Planning the two-area layout of an unconfigured drive, and returning a
// drive to the unconfigured state.
#include "drive_ui/outcome_box.h"
#include "settings/rules/area_layout.h"
#include "settings/rules/settings_actions.h"
#include "settings/settings_dialog.h"

using namespace settings;

void SettingsDialog::OnSetAreasButton() {
  // Only this copy changes; OK sends the layout.
  orsel::AreaTable planned = form_.Areas();
  if (!PlanTwoAreas(planned, drive_ui::AskInBoxes(this))) return;
  // Before the refresh: its OK rule reads it.
  form_.AreasPlanned(planned);
  RefreshAreaList(form_.InitialMode() ? ListedWith::kDeviceState : ListedWith::kTableOnly,
                  ListedLayout::kPlanned);
  EnableControl(kSetAreasButton, false);
}

void SettingsDialog::OnResetAreasButton() {
  const orsel::SequenceOutcome outcome = Reset(form_, Device(), drive_ui::AskInBoxes(this));
  drive_ui::ConcludeSequence(*this, outcome, ClosingAfterAreaReset(outcome), wxID_OK);
}
