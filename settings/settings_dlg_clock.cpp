// The two clocks of the main dialog, refreshed every second, and setting the
// drive's clock from the computer's.
#include "device/clock_record.h"
#include "device/time_status.h"
#include "settings/rules/pc_clock_text.h"
#include "settings/settings_dlg.h"
#include "ui/utf16.h"

using namespace settings;
using ui::FromUtf8;

void CSettingsDlg::OnClockTick() {
  const std::time_t now = environment_.now();
  SetControlText(kComputerClockText, FromUtf8(PcClockText(now)));
  const std::optional<orsel::TimeStatus> time = driveClock_.Tick(*this, Device(), now);
  if (time && time->ClockInvalid()) form_.clockInvalid = true;
}

void CSettingsDlg::OnSetClockButton() {
  // A computer clock beyond what the C library breaks down in UTC sends
  // nothing rather than a record of undefined fields.
  const std::optional<orsel::ClockRecord> record = orsel::ClockRecord::FromTime(environment_.now());
  if (!record) return;
  if (!Succeeded(Device().SetCurrentTime(*record))) return;
  if (!form_.clockInvalid) return;
  ShowMessage(FromUtf8("時刻同期を行いました。"));
  EndDialog(wxID_CANCEL);
}
