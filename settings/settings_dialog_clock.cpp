// The two clocks of the main dialog, refreshed every second, and setting the
// drive's clock from the computer's.
#include "device/time_status.h"
#include "drive_ui/outcome_box.h"
#include "settings/rules/clock_setting.h"
#include "settings/rules/pc_clock_text.h"
#include "settings/rules/settings_actions.h"
#include "settings/settings_dialog.h"
#include "ui/utf16.h"

using namespace settings;
using ui::FromUtf8;

void SettingsDialog::OnClockTick() {
  const std::time_t now = environment_.now();
  SetControlText(kComputerClockText, FromUtf8(PcClockText(now)));
  const std::optional<orsel::TimeStatus> time = driveClock_.Tick(*this, Device(), now);
  form_.ClockTickSaw(time && time->ClockInvalid());
}

void SettingsDialog::OnSetClockButton() {
  // After repairing an invalid clock the program ends, cancelled.
  const orsel::SequenceOutcome outcome = SetClock(form_, Device(), environment_.now());
  drive_ui::ConcludeSequence(*this, outcome, ClosingAfterClockSetting(outcome), wxID_CANCEL);
}
