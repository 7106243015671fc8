// The stop-icon box for a drive clock that cannot be converted. The clock
// tick runs every second, also inside this box's own modal loop, so a failure
// that persists would otherwise stack a new box every second: a failure is
// reported once, and again only after a tick converted the clock or the
// failure changed kind; while a box is open no other one is shown.
#pragma once

#include <optional>

#include "device/device_clock.h"

class wxWindow;

namespace drive_ui {

class ClockFailureBox {
 public:
  // Call on every tick that reached the clock conversion.
  void OnConversion(wxWindow* owner, const std::optional<orsel::ClockFailure>& failure);

 private:
  std::optional<orsel::ClockFailure> lastReported_;
  bool open_ = false;
};

}  // namespace drive_ui
