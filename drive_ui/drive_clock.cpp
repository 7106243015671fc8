#include "drive_ui/drive_clock.h"

#include "device/device_clock.h"
#include "ui/template_dialog.h"
#include "ui/utf16.h"

namespace drive_ui {

std::optional<orsel::TimeStatus> DriveClockDisplay::Tick(ui::TemplateDialog& dialog,
                                                         const orsel::DeviceLink& device, std::time_t now) {
  const std::optional<orsel::TimeStatus> status = device.ReadTimeStatusQuietly();
  if (!status) return std::nullopt;
  const orsel::DeviceClockText clock = orsel::FormatDeviceClock(*status, now);
  // Ticks go on inside the failure box, which shows a lasting failure once.
  failureBox_.OnConversion(&dialog, clock.failure);
  if (clock.failure) return std::nullopt;
  dialog.SetControlText(textId_, ui::FromUtf8(clock.text));
  return status;
}

}  // namespace drive_ui
