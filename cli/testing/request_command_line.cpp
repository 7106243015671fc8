/*
 * Spells a request as separate arguments, so that a test can parse them again and compare.
 * ToCommandLine writes the command first, then an argument for each field that is set, and leaves
 * periods, lead times and thresholds to the helpers. Values of options are joined with =, so a
 * value never stands as an argument of its own, apart from the positional period.
 */
#include "cli/testing/request_command_line.h"

namespace cli {

namespace {

std::string PeriodText(const PeriodArgument& period) {
  switch (period.unit) {
    case PeriodUnit::kDays:
      return std::to_string(period.count) + "d";
    case PeriodUnit::kMinutes:
      return std::to_string(period.count) + "m";
    case PeriodUnit::kOff:
      break;
  }
  return "off";
}

std::string LeadText(const LeadTime& lead) {
  const char* unit = lead.unit == LeadUnit::kDays ? "d" : lead.unit == LeadUnit::kHours ? "h" : "m";
  return std::to_string(lead.count) + unit;
}

std::string ThresholdText(const Threshold& threshold) {
  static constexpr char kUnits[] = {'s', 'm', 'h', 'd', '%'};
  // Indexed by the enumerator's value, so the letters must stand in the order of the threshold
  // units, counted from 0.
  return std::to_string(threshold.count) + kUnits[static_cast<int>(threshold.unit)];
}

}  // namespace

std::vector<std::string> ToCommandLine(const Request& request) {
  std::vector<std::string> args;
  if (request.command != Command::kNone) args.emplace_back(CommandName(request.command));
  if (request.help) args.emplace_back("--help");
  if (request.version) args.emplace_back("--version");
  if (request.json) args.emplace_back("--json");
  if (request.raw) args.emplace_back("--raw");
  if (request.yes) args.emplace_back("--yes");
  // From here on most fields are optionals, tested for being set and not for being non-zero:
  // descriptor 0, limit 0 and drive 0 are all written.
  if (request.passwordFd) args.push_back("--password-fd=" + std::to_string(*request.passwordFd));
  if (request.retryLimit) args.push_back("--limit=" + std::to_string(*request.retryLimit));
  if (request.drive) args.push_back("--drive=" + std::to_string(*request.drive));
  if (request.askPassword) args.emplace_back("--ask-password");
  if (request.tries) args.push_back("--tries=" + std::to_string(*request.tries));
  if (request.timeoutSeconds) args.push_back("--timeout=" + std::to_string(*request.timeoutSeconds));
  if (request.period) {
    // setup takes the period as an option; otherwise it is the positional argument, as in
    // set-erase-period 30d.
    if (request.command == Command::kSetup) {
      args.push_back("--erase-after=" + PeriodText(*request.period));
    } else {
      args.push_back(PeriodText(*request.period));
    }
  }
  if (request.before) args.push_back("--before=" + LeadText(*request.before));
  if (request.intervalMilliseconds) {
    const uint32_t millis = *request.intervalMilliseconds;
    // Adding 1000 and cutting off the leading 1 keeps zeros in front: 1050 ms give 1050, then 050,
    // so 1.050 and not 1.50.
    std::string fraction = std::to_string(1000 + millis % 1000).substr(1);
    args.push_back("--interval=" + std::to_string(millis / 1000) + "." + fraction);
  }
  if (request.output) args.push_back("--output=" + *request.output);
  if (request.warning) args.push_back("--warning=" + ThresholdText(*request.warning));
  if (request.critical) args.push_back("--critical=" + ThresholdText(*request.critical));
  return args;
}

}  // namespace cli
