/*
 * Turns the command-line words into a ToolRequest, or into a UsageError holding the message to
 * print. ParseToolRequest answers help and finds the command's row in a table; ParseCommand then
 * splits the arguments by that row, checks their number and the drive name, and calls the parser
 * for that command's options. Each step returns at its first error, so one message is reported at
 * a time. Later steps rely on earlier ones, above all on the argument count having been checked
 * before arguments are taken by index.
 */
#include "tool_request.h"

#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "command_line.h"
#include "drive_name.h"

namespace orsel::vdrive {
namespace {

// The upper bound for values stored as uint32_t. Because parsing enforces it, the later casts lose
// nothing.
constexpr uint64_t kMaxUint32 = std::numeric_limits<uint32_t>::max();

// One row of the command table. `positionals` is an exact count, not a minimum.
struct CommandSyntax {
  const char* name;
  ToolCommand command;
  KnownOptions options;
  std::size_t positionals;
};

// In the options, the first list holds those that take a value and the second the bare flags. The
// counts include the drive name, so `fail` has 2: name and operation. As a local static the table
// is built on first use.
const std::vector<CommandSyntax>& Commands() {
  static const std::vector<CommandSyntax> kCommands = {
      {"create", ToolCommand::kCreate, {{"--sectors"}, {"--clock-valid"}}, 1},
      {"list", ToolCommand::kList, {}, 0},
      {"show", ToolCommand::kShow, {{}, {"--json"}}, 1},
      {"set", ToolCommand::kSet, {{"--lock-state", "--level2", "--clock-invalid", "--elapsed"}, {}}, 1},
      {"fail", ToolCommand::kFail, {{"--times", "--after", "--error", "--sense"}, {}}, 2},
      {"remove", ToolCommand::kRemove, {}, 1},
  };
  return kCommands;
}

template <class Value>
using Parsed = Result<Value, UsageError>;

// The option's value when it was given, nothing when it was not; `invalid`
// when it does not parse.
template <class Parse, class Value = std::invoke_result_t<Parse, const std::string&>>
Parsed<Value> OptionValue(const ParsedArguments& args, const std::string& option, Parse&& parse,
                          const char* invalid) {
  // Two layers are returned: the Result tells whether the text was valid, the optional inside
  // whether the option was given. A missing `--level2` is a success holding nothing, `--level2
  // off` a success holding false, and an unreadable value an error.
  if (!args.Has(option)) return Value();
  auto value = parse(args.options.at(option));
  if (!value) return UsageError{invalid};
  return value;
}

// The capacity; the default when none is given.
Parsed<uint64_t> ParseSectors(const ParsedArguments& args) {
  constexpr char kInvalid[] = "--sectors needs a number of sectors from 1";
  // All ones marks an unallocated area, so it cannot be a capacity.
  const auto sectors = OptionValue(
      args, "--sectors",
      [](const std::string& t) { return ParseUnsigned(t, AreaEntryRecord::kUnallocated - 1); }, kInvalid);
  if (!sectors) return sectors.Error();
  // The parser is given only an upper bound, so zero is refused here. When the option is missing
  // the optional is empty, which does not equal 0, and the default below applies.
  if (*sectors == 0) return UsageError{kInvalid};
  return sectors->value_or(kDefaultTotalSectors);
}

Parsed<SetRequest> ParseSet(const ParsedArguments& args) {
  // `set` has no bare flags, so an empty options map means there is nothing to change.
  if (args.options.empty())
    return UsageError{"set needs at least one of --lock-state, --level2, --clock-invalid, --elapsed"};
  const auto lockState = OptionValue(
      args, "--lock-state",
      [](const std::string& t) -> std::optional<LockState> {
        // The mask doubles as the largest accepted value, so 8 is refused, not cut down to its low
        // bits.
        const auto value = ParseUnsigned(t, kLockStateMask);
        if (!value) return std::nullopt;
        return LockStateFromWire(static_cast<uint8_t>(*value));
      },
      "--lock-state needs a number from 0 to 7");
  if (!lockState) return lockState.Error();
  const auto level2 = OptionValue(args, "--level2", ParseSwitch, "--level2 needs on or off");
  if (!level2) return level2.Error();
  const auto clockInvalid =
      OptionValue(args, "--clock-invalid", ParseSwitch, "--clock-invalid needs on or off");
  if (!clockInvalid) return clockInvalid.Error();
  const auto elapsed = OptionValue(
      args, "--elapsed", [](const std::string& t) { return ParseUnsigned(t, kMaxUint32); },
      "--elapsed needs a number of seconds from 0 to 4294967295");
  if (!elapsed) return elapsed.Error();
  SetRequest set{*lockState, *level2, *clockInvalid, std::nullopt};
  // The first star opens the Result, the second the optional. Elapsed is filled in separately
  // because it was parsed as a wider integer and has to be narrowed.
  if (*elapsed) set.elapsed = static_cast<uint32_t>(**elapsed);
  return set;
}

Parsed<FailRequest> ParseFail(const ParsedArguments& args) {
  // Index 1 exists because ParseCommand has already insisted on two positional arguments for this
  // command.
  const auto operation = ParseOperation(args.positionals[1]);
  if (!operation) return UsageError{"unknown operation '" + args.positionals[1] + "'"};
  FailRequest fail;
  fail.operation = *operation;
  const auto count = [](const std::string& t) { return ParseUnsigned(t, kMaxUint32); };
  const auto times = OptionValue(args, "--times", count, "--times needs a number from 0 to 4294967295");
  if (!times) return times.Error();
  const auto after = OptionValue(args, "--after", count, "--after needs a number from 0 to 4294967295");
  if (!after) return after.Error();
  // With neither option given, the very next call fails, once.
  fail.times = static_cast<uint32_t>(times->value_or(1));
  fail.after = static_cast<uint32_t>(after->value_or(0));
  if (args.Has("--error") && args.Has("--sense"))
    return UsageError{"give either --error or --sense, not both"};
  if (args.Has("--error")) {
    const auto code = ParseUnsigned(args.options.at("--error"), kMaxUint32);
    if (!code || *code == 0)
      return UsageError{"--error needs a non-zero error number (use --sense for sense data)"};
    fail.error = DriveError{static_cast<uint32_t>(*code), 0, 0, 0};
  } else if (args.Has("--sense")) {
    const auto sense = ParseSense(args.options.at("--sense"));
    if (!sense) return UsageError{"--sense needs KK-AA-QQ in hexadecimal, e.g. 05-74-40"};
    fail.error = *sense;
  } else if (fail.times != 0) {
    // An error is required unless `--times 0` cancels, which needs none.
    return UsageError{"fail needs --error N or --sense KK-AA-QQ"};
  }
  // Makes all cancellations of an operation alike: `--times 0 --after 3 --error 5` gives the same
  // request as `--times 0`. The dropped options have still been checked, so a malformed one is
  // refused.
  if (fail.times == 0) fail = FailRequest{fail.operation, 0, 0, DriveError{}};
  return fail;
}

Parsed<ToolRequest> ParseCommand(const CommandSyntax& syntax, std::span<const std::string> rest) {
  const auto args = ParseArguments(rest, syntax.options);
  if (!args) return UsageError{std::string(syntax.name) + ": " + args.Error()};
  // Guards the indexing of positionals here and in ParseFail. `fail disk1` stops with "fail:
  // expected 2 argument(s), got 1".
  if (args->positionals.size() != syntax.positionals) {
    return UsageError{std::string(syntax.name) + ": expected " + std::to_string(syntax.positionals) +
                      " argument(s), got " + std::to_string(args->positionals.size())};
  }
  ToolRequest request;
  request.command = syntax.command;
  // In every command that takes positional arguments the first is the drive name; for `list` the
  // name keeps its default.
  if (syntax.positionals > 0) {
    // Checked before it becomes part of a path.
    if (!IsValidDriveName(args->positionals[0]))
      return UsageError{"invalid drive name '" + args->positionals[0] + "'"};
    request.name = args->positionals[0];
  }
  // Fills only the fields that belong to the command; the rest keep their defaults. Commands in
  // the default branch need nothing beyond the name.
  switch (syntax.command) {
    case ToolCommand::kCreate: {
      request.clockValid = args->Has("--clock-valid");
      const auto sectors = ParseSectors(*args);
      if (!sectors) return sectors.Error();
      request.sectors = *sectors;
      break;
    }
    case ToolCommand::kShow:
      request.json = args->Has("--json");
      break;
    case ToolCommand::kSet: {
      auto set = ParseSet(*args);
      if (!set) return set.Error();
      request.set = std::move(*set);
      break;
    }
    case ToolCommand::kFail: {
      auto fail = ParseFail(*args);
      if (!fail) return fail.Error();
      request.fail = std::move(*fail);
      break;
    }
    default:
      break;
  }
  return request;
}

}  // namespace

Result<ToolRequest, UsageError> ParseToolRequest(std::span<const std::string> args, bool testBuild) {
  if (args.empty()) return UsageError{"no command given"};
  // A default-constructed request stands for help, so the default command of ToolRequest must stay
  // kHelp. The bare word `help` counts only in this first position.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") return ToolRequest{};
  for (const auto& syntax : Commands()) {
    if (args[0] != syntax.name) continue;
    const auto rest = args.subspan(1);
    // Looks for help before anything else is checked, so `set --help` works without a name, and
    // `fail --help` works even where `fail` is refused.
    for (const auto& arg : rest) {
      if (arg == "--help" || arg == "-h") return ToolRequest{};
    }
    // Tested before the arguments are parsed, so the user learns that the command is unavailable
    // instead of being told to correct its options first.
    if (syntax.command == ToolCommand::kFail && !testBuild) {
      return UsageError{"fail: scripted failures are a feature of test builds; this orsel-vdrive is not one"};
    }
    return ParseCommand(syntax, rest);
  }
  return UsageError{"unknown command '" + args[0] + "'"};
}

}  // namespace orsel::vdrive
