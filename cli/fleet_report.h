// What a fleet's monitoring reads of the drives: `orsel metrics` in
// Prometheus' text exposition format (0.0.4) and `orsel check`'s verdict by
// the monitoring plugins' convention. Both are for machines: names, labels
// and the check's line are fixed ASCII, never translated, so that a rule or
// a monitor reads them whatever the locale of the process that ran orsel.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/time_units.h"
#include "device/area_table.h"
#include "device/device_status.h"
#include "device/time_status.h"

namespace cli {

// Why a drive could not be read: a small fixed set, so that a rule may
// match it and a label never carries free text.
enum class ReadFailure : uint8_t {
  kNoHandle,
  kStatusRead,
  kAreaRead,
  kAreaTableDamaged,  // sizes that do not add up, as orsel list refuses them
  kTimeRead,
};

// "no_handle", "status_read_error", "area_read_error", "area_table_damaged",
// "time_read_error".
const char* ReadFailureName(ReadFailure failure);

// A drive as its status, area table and time status reads found it, the
// three records every other command of orsel reads too.
struct FleetDrive {
  uint32_t index = 0;  // in the library's listing, as orsel list numbers it
  bool readable = false;
  ReadFailure failure = ReadFailure::kNoHandle;  // only when not readable
  orsel::DeviceStatus status{};                  // only when readable
  orsel::AreaTable areas{};                      // only when readable
  orsel::TimeStatus time{};                      // only when readable
};

// Every family with its HELP and TYPE, the drives' series labelled
// drive="N". An unreadable drive has its orsel_drive_readable 0, with the
// reason, and no other series; a drive with erasure off or its key lost has
// no remaining time and no deadline, which is `now` plus the time left.
std::string MetricsText(uint32_t attached, const std::vector<FleetDrive>& drives, std::time_t now);

// A label value as the exposition format quotes it: backslash, double quote
// and line feed escaped.
std::string EscapeLabelValue(std::string_view value);

// The exit statuses of the plugin convention; also the order of the words.
enum class CheckStatus : int { kOk = 0, kWarning = 1, kCritical = 2, kUnknown = 3 };

// "OK", "WARNING", "CRITICAL", "UNKNOWN".
const char* CheckStatusWord(CheckStatus status);

// At or below critical, CRITICAL; at or below warning, WARNING.
struct CheckThresholds {
  uint32_t warningSeconds = 7 * orsel::kSecondsPerDay;
  uint32_t criticalSeconds = orsel::kSecondsPerDay;
};

struct DriveVerdict {
  CheckStatus status = CheckStatus::kOk;
  std::string reason;  // ASCII, after "drive N: "
  // Where the drive counts down to an erasure: the seconds left.
  std::optional<uint32_t> remainingSeconds{};
};

DriveVerdict VerdictOf(const FleetDrive& drive, const CheckThresholds& thresholds);

// The plugin's output, one line ending in a newline, and its status. The
// worst drive is named: CRITICAL before WARNING before UNKNOWN before OK,
// among equals the least time left, then the lowest number. No drive at all
// (or no drive `wanted`) is CRITICAL: the check runs where a drive belongs.
struct CheckReport {
  CheckStatus status = CheckStatus::kUnknown;
  std::string line;
};
CheckReport CheckLine(const std::vector<FleetDrive>& drives, const CheckThresholds& thresholds,
                      std::optional<uint32_t> wanted);

// The line of a check that could not run as asked (a bad argument); UNKNOWN.
std::string CheckUnknownLine(std::string_view why);

// "6d 23h 59m", "20h 0m", "5m": days and hours only when there are any,
// seconds dropped.
std::string ShortDuration(uint32_t seconds);

}  // namespace cli
