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

#include "base/result.h"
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

// A threshold on the time left as it was asked: seconds, or a percentage of
// each drive's own erase period.
struct TimeLeftThreshold {
  uint32_t amount = 0;
  bool percent = false;
};

// The thresholds asked for; one not given is the default.
struct CheckThresholds {
  std::optional<TimeLeftThreshold> warning{};
  std::optional<TimeLeftThreshold> critical{};
};

// One drive's thresholds in seconds: less time left than critical is
// CRITICAL, less than warning WARNING, as the plugins' range "N:" reads.
struct DriveThresholds {
  uint32_t warningSeconds = 0;
  uint32_t criticalSeconds = 0;
};

// The defaults are 7 days or half the period, and 1 day or a quarter of
// it, whichever is less, so that a drive just accessed is OK whatever its
// period; a default that would cross a threshold given takes its value.
// A threshold that is not below the period could never be passed, and the
// drive would alarm from its last access on: that, and a critical above the
// warning, is the error, said in ASCII.
orsel::Result<DriveThresholds, std::string> ThresholdsFor(const CheckThresholds& thresholds,
                                                          uint32_t periodSeconds);

// Given thresholds of one kind the wrong way round, whatever the drives.
std::optional<std::string> ReversedThresholds(const CheckThresholds& thresholds);

struct DriveVerdict {
  CheckStatus status = CheckStatus::kOk;
  std::string reason;  // ASCII, after "drive N: "
  // Where the drive counts down to erasing a key it holds: the seconds left.
  std::optional<uint32_t> remainingSeconds{};
};

// Whether the drive's time left is judged against thresholds.
bool CountsDown(const FleetDrive& drive);

DriveVerdict VerdictOf(const FleetDrive& drive, const DriveThresholds& thresholds);

// The plugin's output and its status: the status line naming the worst
// drive (CRITICAL before WARNING before UNKNOWN before OK, among equals the
// least time left, then the lowest number) with each countdown's
// performance data, then a line for each drive. No drive at all (or no
// drive `wanted`) is CRITICAL: the check runs where a drive belongs.
// Thresholds that cannot hold are UNKNOWN.
struct CheckReport {
  CheckStatus status = CheckStatus::kUnknown;
  std::string text;
};
CheckReport CheckOutput(const std::vector<FleetDrive>& drives, const CheckThresholds& thresholds,
                        std::optional<uint32_t> wanted);

// The line of a check that could not run as asked (a bad argument); UNKNOWN.
std::string CheckUnknownLine(std::string_view why);

// "6d 23h 59m", "20h 0m", "5m": days and hours only when there are any,
// seconds dropped.
std::string ShortDuration(uint32_t seconds);

}  // namespace cli
