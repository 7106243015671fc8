/*
 * Splits a command line into positionals and named options, and turns option texts into numbers,
 * switches and sense codes. ParseArguments knows only which options exist and whether they take a
 * value; the other parsers give the values meaning afterwards. Nothing is printed here: a bad
 * command line comes back as a message, a bad value as an empty optional.
 */
#include "command_line.h"

#include <charconv>

namespace orsel::vdrive {
namespace {

std::optional<uint8_t> ParseHexByte(std::string_view text) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // from_chars stops quietly at the first character it cannot use, so the end must be checked too:
  // "4g" parses as 4 but is refused. Two digits keep the value within a byte.
  if (text.size() != 2 || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return static_cast<uint8_t>(value);
}

using Parsed = Result<ParsedArguments, std::string>;

}  // namespace

Parsed ParseArguments(std::span<const std::string> args, const KnownOptions& known) {
  ParsedArguments parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A single dash does not make an option: "-x" and a bare "--" are kept as positionals.
    if (!arg.starts_with("--") || arg == "--") {
      parsed.positionals.push_back(arg);
      continue;
    }
    const auto equals = arg.find('=');
    // Without '=' the position is npos, and substr then takes the whole argument.
    const std::string name = arg.substr(0, equals);
    std::optional<std::string> value;
    if (equals != std::string::npos) value = arg.substr(equals + 1);
    if (known.withValue.contains(name)) {
      // The next argument is taken whatever it looks like, even when it starts with "--".
      if (!value && i + 1 < args.size()) value = args[++i];
      if (!value) return Parsed::Failure("option " + name + " needs a value");
    } else if (known.flags.contains(name)) {
      if (value) return Parsed::Failure("option " + name + " takes no value");
      value = "";
    } else {
      return Parsed::Failure("unknown option " + name);
    }
    // emplace keeps the first value and reports the duplicate. The value is always set here, as
    // flags were given "".
    if (!parsed.options.emplace(name, *value).second)
      return Parsed::Failure("option " + name + " given twice");
  }
  return parsed;
}

std::optional<uint64_t> ParseUnsigned(const std::string& text, uint64_t max) {
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow of 64 bits arrives as an error code, before the comparison with max can be misled by
  // it.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max)
    return std::nullopt;
  return value;
}

std::optional<bool> ParseSwitch(const std::string& text) {
  if (text == "on") return true;
  if (text == "off") return false;
  return std::nullopt;
}

std::optional<DriveError> ParseSense(const std::string& text) {
  if (text.size() != 8 || text[2] != '-' || text[5] != '-') return std::nullopt;
  const std::string_view view = text;
  const auto key = ParseHexByte(view.substr(0, 2));
  const auto asc = ParseHexByte(view.substr(3, 2));
  const auto ascq = ParseHexByte(view.substr(6, 2));
  if (!key || !asc || !ascq) return std::nullopt;
  return DriveError::Sense(*key, *asc, *ascq);
}

}  // namespace orsel::vdrive
