// `orsel status --raw`: the records the library returned, byte for byte, for
// a bug report. Each record is a header naming it and its size, then one line
// per field: offset, the field's bytes in hex, and what the programs read in
// them. Bytes the programs do not interpret (reserved bytes, entries the
// table does not list) are shown as they came, up to 16 a line. Names and
// values are fixed words, never translated, so that every report reads alike.
#pragma once

#include <string>
#include <string_view>

#include "device/area_table.h"
#include "device/device_status.h"
#include "device/error_info.h"
#include "device/time_status.h"

namespace cli {

std::string RawDeviceStatus(const orsel::DeviceStatus& status);
std::string RawAreaTable(const orsel::AreaTable& table);
std::string RawTimeStatus(const orsel::TimeStatus& time);
// The error record of the failed `call` (ORSEL_GetAreaInfos, ...).
std::string RawErrorInfo(const orsel::ErrorInfo& error, std::string_view call);

}  // namespace cli
