// The command line of orsel. Arguments are the input split at each zero
// byte. A refusal names a text; whatever is accepted carries only the
// options its command takes, and reads back the same when written out as a
// command line again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/testing/request_command_line.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kMaxArguments = 12;

// The largest count of each unit: the longest erase period, or 99%.
uint32_t ThresholdLimit(cli::ThresholdUnit unit) {
  // The divisions round down, so a count at the limit never exceeds the period in seconds. A
  // period of 100,000 seconds, for example, would allow 27 hours, which is 97,200 seconds.
  switch (unit) {
    case cli::ThresholdUnit::kSeconds:
      return cli::kMaxThresholdSeconds;
    case cli::ThresholdUnit::kMinutes:
      return cli::kMaxThresholdSeconds / 60;
    case cli::ThresholdUnit::kHours:
      return cli::kMaxThresholdSeconds / 3600;
    case cli::ThresholdUnit::kDays:
      return cli::kMaxThresholdSeconds / 86400;
    // Leaves the switch for the return below, which also gives the function an answer for a value
    // outside the enumeration.
    case cli::ThresholdUnit::kPercent:
      break;
  }
  return cli::kMaxThresholdPercent;
}

// Help and version are settled first and return early; the rules for ordinary commands follow, and
// the round trip comes last. Expect aborts, so each check may rely on those before it.
void CheckAccepted(const cli::Request& request) {
  using cli::Command;
  using orsel::fuzz::Expect;
  // Help may keep the command it was asked for. Comparing with a freshly made request covers every
  // other field, also ones added later.
  if (request.help) {
    Expect(request == cli::Request{.command = request.command, .help = true}, "help carries nothing else");
    return;
  }
  if (request.version) {
    Expect(request == cli::Request{.version = true}, "--version carries nothing else");
    return;
  }
  Expect(request.command != Command::kNone, "a request names a command");
  // Most checks here have the form `!a || b`, read as "if a, then b": `json` with kUnlock makes
  // both sides false and aborts.
  Expect(!request.json || request.command == Command::kStatus || request.command == Command::kList,
         "--json only for status and list");
  Expect(!request.drive || request.command != Command::kList, "--drive for every command but list");
  Expect(!request.askPassword || request.command == Command::kUnlock, "--ask-password only for unlock");
  Expect(!request.askPassword || !request.passwordFd, "one source of the password");
  // Together with the check on `askPassword` above, this ties the number of tries to unlock.
  Expect(!request.tries || request.askPassword, "--tries only asking");
  Expect(!request.timeoutSeconds || request.askPassword || request.command == Command::kCheck,
         "--timeout only asking or checking");
  Expect(!request.before || request.command == Command::kRemind, "--before only for remind");
  Expect(!request.yes || request.command == Command::kReset, "--yes only for reset");
  Expect(!request.output || (request.command == Command::kMetrics && !request.output->empty()),
         "--output only for metrics, and never empty");
  Expect(!request.drive || request.command != Command::kMetrics, "metrics takes every drive");
  for (const auto& threshold : {request.warning, request.critical}) {
    Expect(!threshold || request.command == Command::kCheck, "thresholds only for check");
    // The count is read only when a threshold is set, since `||` stops at the first true side.
    Expect(!threshold || threshold->count <= ThresholdLimit(threshold->unit),
           "a threshold is a time within the longest period, or a percentage below 100");
  }
  const bool takesLimit = request.command == Command::kSetup || request.command == Command::kChangePassword;
  // Comparing with == checks both directions: setup without a limit fails, and so does a limit on
  // a command that takes none. The period below works the same way.
  Expect(request.retryLimit.has_value() == takesLimit, "a limit exactly where one is needed");
  const bool takesPeriod = request.command == Command::kSetup || request.command == Command::kSetErasePeriod;
  Expect(request.period.has_value() == takesPeriod, "a period exactly where one is needed");
  Expect(!request.period || request.period->count <= 9999, "a period count of at most four digits");
  // 0 is allowed, so the password may come from standard input.
  Expect(!request.passwordFd || *request.passwordFd >= 0, "a descriptor is not negative");

  const std::vector<std::string> again = cli::ToCommandLine(request);
  // The views point into the strings of `again`, which must stay alive and unchanged until the
  // parse result has been compared.
  const std::vector<std::string_view> views(again.begin(), again.end());
  const auto reread = cli::ParseCommandLine(views);
  Expect(reread && *reread == request, "the request written out reads back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Named rather than passed on directly, because the views made from it hold no text of their
  // own. Empty input gives one empty argument, not an empty list.
  const std::vector<std::string> args = orsel::fuzz::ZeroSeparatedArguments(data, size, kMaxArguments);
  const std::vector<std::string_view> views(args.begin(), args.end());
  const auto parsed = cli::ParseCommandLine(views);
  if (!parsed) {
    orsel::fuzz::Expect(!parsed.Error().text.Empty(), "a refusal says why");
    return 0;
  }
  CheckAccepted(*parsed);
  return 0;
}
