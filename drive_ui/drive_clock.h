// The drive clock of a main dialog, refreshed on every tick of its timer.
#pragma once

#include <ctime>
#include <optional>

#include "device/device_link.h"
#include "device/time_status.h"
#include "drive_ui/clock_failure_box.h"

namespace ui {
class TemplateDialog;
}

namespace drive_ui {

// Both main dialogs refresh their clocks once a second.
inline constexpr int kClockTickMilliseconds = 1000;

class DriveClockDisplay {
 public:
  explicit DriveClockDisplay(int textId) : textId_(textId) {}

  // One tick: reads the time status (a failure is passed over, unreported)
  // and shows the drive clock in local time at `now`. Answers the record when
  // the tick may go on with it; nothing when the read failed or the clock
  // could not be converted, in which case the text keeps what it showed.
  std::optional<orsel::TimeStatus> Tick(ui::TemplateDialog& dialog, const orsel::DeviceLink& device,
                                        std::time_t now);

 private:
  int textId_;
  ClockFailureBox failureBox_;
};

}  // namespace drive_ui
