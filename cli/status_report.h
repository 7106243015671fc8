// `orsel status`: what the dialogs show of a drive, as lines of text or as
// one JSON object for scripts.
#pragma once

#include <ctime>
#include <string>

#include "device/area_table.h"
#include "device/device_status.h"
#include "device/time_status.h"

namespace cli {

struct DriveState {
  orsel::DeviceStatus status{};
  orsel::AreaTable areas{};
  orsel::TimeStatus time{};
};

// Lines in the dialogs' words; the clock in local time at `now`.
std::string StatusText(const DriveState& drive, std::time_t now);

// One JSON object, ending in a newline. Keys and area types are fixed words
// for scripts, never translated.
std::string StatusJson(const DriveState& drive, std::time_t now);

}  // namespace cli
