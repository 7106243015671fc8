// `orsel status`: what the dialogs show of a drive, as lines of text or as
// one JSON object for scripts.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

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

// One JSON object, ending in a newline. Keys, area types and lock state
// names are fixed words for scripts, never translated. formatVersion counts
// changes that break a reader; new keys alone leave it as it is.
std::string StatusJson(const DriveState& drive, std::time_t now);
inline constexpr int kJsonFormatVersion = 1;

// The fixed English word for a lock state in JSON.
const char* LockStateName(orsel::LockState state);

// Whether every size of the table can be told in bytes and megabytes: the
// total in range, the areas within it. One that cannot is a damaged drive.
bool SizesAddUp(const orsel::AreaTable& areas);

// A drive of `orsel list`: its index in the library's listing, and what
// reading it failed with, if it did (then status and areas are not known).
struct ListedDrive {
  uint32_t index = 0;
  orsel::DeviceStatus status{};
  orsel::AreaTable areas{};
  std::string error;
};

// An area's type as status --json and the metrics name it: "normal",
// "protected", else its code in hex.
std::string AreaTypeWord(uint8_t type);

// A line per drive: index, lock state, capacity; or index and the error.
std::string ListText(const std::vector<ListedDrive>& drives);
std::string ListJson(const std::vector<ListedDrive>& drives);

}  // namespace cli
