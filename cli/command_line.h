// orsel's command line: which command, with which options. Only the form is
// checked here; the values' ranges are the dialogs' rules, applied by the
// commands.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/time_units.h"
#include "text/translation.h"

namespace cli {

enum class Command {
  kNone,
  kList,
  kStatus,
  kUnlock,
  kSetup,
  kChangePassword,
  kSetErasePeriod,
  kSetClock,
  kReset,
  kRemind,
  kWatch,
  kMetrics,
  kCheck
};

enum class PeriodUnit { kOff, kDays, kMinutes };

// "off", "Nd" or "Nm"; the count as written, at most kMaxPeriodDigits digits.
struct PeriodArgument {
  PeriodUnit unit = PeriodUnit::kOff;
  uint32_t count = 0;

  bool operator==(const PeriodArgument&) const = default;
};

inline constexpr std::size_t kMaxPeriodDigits = 4;

enum class LeadUnit { kDays, kHours, kMinutes };

// How long before the erasure a reminder is due: "Nd", "Nh" or "Nm", the
// count 1 to 9999.
struct LeadTime {
  LeadUnit unit = LeadUnit::kDays;
  uint32_t count = 3;

  uint32_t Seconds() const;
  bool operator==(const LeadTime&) const = default;
};

// check: the time left before the erasure at which a drive alarms, "Ns",
// "Nm", "Nh" or "Nd" up to the longest erase period (9999 days), or "N%" of
// the drive's own period, N below 100.
enum class ThresholdUnit { kSeconds, kMinutes, kHours, kDays, kPercent };

struct Threshold {
  ThresholdUnit unit = ThresholdUnit::kSeconds;
  uint32_t count = 0;

  // The seconds of a unit of time; for kPercent, the count itself.
  uint32_t Amount() const;
  bool operator==(const Threshold&) const = default;
};

inline constexpr uint32_t kMaxThresholdSeconds = 9999 * orsel::kSecondsPerDay;
inline constexpr uint32_t kMaxThresholdPercent = 99;

// --interval: seconds, with at most three decimals, 0.1 to 3600 (an hour).
inline constexpr uint32_t kMinIntervalMilliseconds = 100;
inline constexpr uint32_t kMaxIntervalMilliseconds = orsel::kSecondsPerHour * 1000;
inline constexpr uint32_t kDefaultIntervalMilliseconds = 5000;

struct Request {
  Command command = Command::kNone;
  bool help = false;
  bool version = false;
  bool json = false;
  // status: the records as the library returned them, in hex.
  bool raw = false;
  bool yes = false;
  std::optional<int> passwordFd{};
  std::optional<uint32_t> retryLimit{};
  std::optional<PeriodArgument> period{};
  std::optional<LeadTime> before{};
  // The drive by its index in the library's listing; any command but list.
  std::optional<uint32_t> drive{};
  // unlock: the password asked through systemd-ask-password.
  bool askPassword = false;
  std::optional<uint32_t> tries{};
  // unlock: each asking's; check: the whole check's.
  std::optional<uint32_t> timeoutSeconds{};
  // watch: how often to look, in milliseconds.
  std::optional<uint32_t> intervalMilliseconds{};
  // metrics: the file to replace, else standard output.
  std::optional<std::string> output{};
  // check: the thresholds.
  std::optional<Threshold> warning{};
  std::optional<Threshold> critical{};

  bool operator==(const Request&) const = default;
};

struct UsageError {
  orsel::SourceText text{};
  std::string argument{};  // the argument at fault, when there is one

  bool operator==(const UsageError&) const = default;
};

// `args` without the program name. --help anywhere wins over every other
// error of form, so that a half-written command line still gets its help;
// --version wins over everything but --help.
orsel::Result<Request, UsageError> ParseCommandLine(std::span<const std::string_view> args);

// The command's name on the command line; empty for kNone.
std::string_view CommandName(Command command);

// The first word of `args` that names a command, whatever else is wrong
// with them; kNone when there is none. orsel check answers a bad command
// line by its own convention.
Command CommandNamed(std::span<const std::string_view> args);

}  // namespace cli
