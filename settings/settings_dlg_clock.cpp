// The two clocks of the main dialog, refreshed every second, and setting the
// drive's clock from the computer's.
#include "device/clock_record.h"
#include "device/device_clock.h"
#include "device/time_status.h"
#include "settings/pc_clock_text.h"
#include "settings/settings_dlg.h"
#include "settings/settings_resources.h"
#include "ui/utf16.h"

using namespace settings;
using ui::FromUtf8;

void CSettingsDlg::OnClockTick() {
  const std::time_t now = environment_.now();
  SetControlText(kComputerClockText, FromUtf8(PcClockText(now)));
  orsel::TimeStatus time;
  // A failed read is passed over: the drive clock keeps its last text.
  if (ORSEL_GetTimeStatus(deviceHandle, time.data(), orsel::TimeStatus::kSize, 0) == 0) return;
  if (time.ClockInvalid()) clockInvalid = true;
  const orsel::DeviceClockText drive = orsel::FormatDeviceClock(time, now);
  clockFailureBox_.OnConversion(this, drive.failure);
  if (drive.failure) return;
  SetControlText(kDriveClockText, FromUtf8(drive.text));
}

void CSettingsDlg::OnSetClockButton() {
  // A computer clock beyond what the C library breaks down in UTC sends
  // nothing rather than a record of undefined fields.
  const std::optional<orsel::ClockRecord> record = orsel::ClockRecord::FromTime(environment_.now());
  if (!record) return;
  if (ORSEL_SetCurrentTime(deviceHandle, record->data(), orsel::ClockRecord::kSize) == 0) {
    ReportDeviceError();
    return;
  }
  if (!clockInvalid) return;
  ShowMessage(FromUtf8("時刻同期を行いました。"));
  EndDialog(ui::IDCANCEL);
}
