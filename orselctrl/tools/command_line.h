// Argument parsing for orsel-vdrive: options may come before or after the
// positional arguments, as "--name value" or "--name=value".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "result.h"
#include "sense.h"

namespace orsel::vdrive {

struct ParsedArguments {
  std::vector<std::string> positionals;
  std::map<std::string, std::string> options;  // flags map to ""

  bool Has(const std::string& option) const { return options.contains(option); }
};

// The options one command accepts: with a value, or flags without one.
struct KnownOptions {
  std::set<std::string> withValue;
  std::set<std::string> flags;
};

// What is wrong, for an unknown, repeated or incomplete option.
Result<ParsedArguments, std::string> ParseArguments(std::span<const std::string> args,
                                                    const KnownOptions& known);

// Decimal, no sign, at most `max`.
std::optional<uint64_t> ParseUnsigned(const std::string& text, uint64_t max);
// "on" or "off".
std::optional<bool> ParseSwitch(const std::string& text);
// "KK-AA-QQ", two hexadecimal digits each: sense key, ASC, ASCQ.
std::optional<DriveError> ParseSense(const std::string& text);

}  // namespace orsel::vdrive
