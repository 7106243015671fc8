// orsel-vdrive: creates, shows and adjusts the virtual drives that
// liborselctrl works on.
#include <cstring>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "command_line.h"
#include "drive_directory.h"
#include "drive_report.h"
#include "drive_session.h"
#include "system_clock.h"
#include "virtual_drive.h"

namespace {

using namespace orsel::vdrive;

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintUsage(std::ostream& out) {
  out << "Usage: orsel-vdrive COMMAND [ARGUMENTS]\n"
         "\n"
         "Virtual Orsel drives for liborselctrl, one file per drive.\n"
         "\n"
         "Commands:\n"
         "  create [--sectors N] [--clock-valid] NAME\n"
         "                  a new drive: no area layout, no key, clock invalid unless --clock-valid\n"
         "                  (default 7864320 sectors of 512 bytes)\n"
         "  list            the drives, one name a line\n"
         "  show NAME [--json]\n"
         "  set NAME [--lock-state 0-7] [--level2 on|off] [--clock-invalid on|off]\n"
         "           [--elapsed SECONDS]\n"
         "                  lock state 5 also discards the key; --elapsed sets the time\n"
         "                  since the last access\n"
         "  fail NAME OPERATION [--times N] (--error N | --sense KK-AA-QQ)\n"
         "                  the next N (default 1) calls of ORSEL_OPERATION fail with that\n"
         "                  error number or sense data; --times 0 cancels\n"
         "  remove NAME\n"
         "\n"
         "NAME is a plain file name: letters, digits, '.', '_' and '-', not starting with '.'.\n"
         "Drive directory: $"
      << kDriveDirectoryVariable
      << ", else $XDG_STATE_HOME/orsel/vdrives, else ~/.local/state/orsel/vdrives\n"
         "  (now: "
      << DriveDirectory::FromEnvironment().Path().string()
      << ")\n"
         "Exit status: 0 done, 1 the drive operation failed, 2 usage error.\n";
}

int UsageError(const std::string& message) {
  std::cerr << "orsel-vdrive: " << message << "\nTry 'orsel-vdrive --help'.\n";
  return kExitUsage;
}

int Failure(const std::string& what, const DriveError& error) {
  std::cerr << "orsel-vdrive: " << what << ": " << std::strerror(static_cast<int>(error.errorCode)) << "\n";
  return kExitFailure;
}

struct Command {
  const char* name;
  OptionSpec options;
  std::size_t positionals;
  int (*run)(const ParsedArguments&);
};

// Checks the name before it becomes part of a path.
std::optional<std::string> DriveName(const ParsedArguments& args) {
  if (!IsValidDriveName(args.positionals[0])) return std::nullopt;
  return args.positionals[0];
}

// Runs `change` as one locked read-modify-write of the drive, after catching up with time.
template <class Change>
int UpdateDrive(const std::string& name, int64_t now, Change&& change) {
  const auto directory = DriveDirectory::FromEnvironment();
  DriveSession session(directory.DrivePath(name));
  if (auto error = session.Begin()) return Failure(name, *error);
  VirtualDrive drive(session.State(), now);
  drive.CatchUpWithTime();
  change(drive, session.State());
  if (auto error = session.Commit()) return Failure(name, *error);
  return kExitOk;
}

int Create(const ParsedArguments& args) {
  const auto name = DriveName(args);
  if (!name) return UsageError("invalid drive name '" + args.positionals[0] + "'");
  uint64_t sectors = kDefaultTotalSectors;
  if (args.Has("--sectors")) {
    // All ones marks an unallocated area, so it cannot be a capacity.
    const auto parsed = ParseUnsigned(args.options.at("--sectors"), AreaEntryRecord::kUnallocated - 1);
    if (!parsed || *parsed == 0) return UsageError("--sectors needs a number of sectors from 1");
    sectors = *parsed;
  }
  const auto directory = DriveDirectory::FromEnvironment();
  const DriveState state = NewDriveState(sectors, args.Has("--clock-valid"), SystemNow());
  if (auto error = directory.Create(*name, state)) return Failure(*name, *error);
  std::cout << directory.DrivePath(*name).string() << "\n";
  return kExitOk;
}

int List(const ParsedArguments&) {
  for (const auto& name : DriveDirectory::FromEnvironment().DriveNames()) std::cout << name << "\n";
  return kExitOk;
}

int Show(const ParsedArguments& args) {
  const auto name = DriveName(args);
  if (!name) return UsageError("invalid drive name '" + args.positionals[0] + "'");
  const int64_t now = SystemNow();
  DriveState shown;
  const int result = UpdateDrive(*name, now, [&](VirtualDrive&, const DriveState& state) { shown = state; });
  if (result != kExitOk) return result;
  const DriveReport report{*name, DriveDirectory::FromEnvironment().DrivePath(*name), shown, now};
  std::cout << (args.Has("--json") ? FormatReportJson(report) : FormatReportText(report));
  return kExitOk;
}

int Set(const ParsedArguments& args) {
  const auto name = DriveName(args);
  if (!name) return UsageError("invalid drive name '" + args.positionals[0] + "'");
  if (args.options.empty())
    return UsageError("set needs at least one of --lock-state, --level2, --clock-invalid, --elapsed");
  std::optional<uint64_t> lockState, elapsed;
  std::optional<bool> level2, clockInvalid;
  if (args.Has("--lock-state") &&
      !(lockState = ParseUnsigned(args.options.at("--lock-state"), lock_state::kMax))) {
    return UsageError("--lock-state needs a number from 0 to 7");
  }
  if (args.Has("--level2") && !(level2 = ParseSwitch(args.options.at("--level2")))) {
    return UsageError("--level2 needs on or off");
  }
  if (args.Has("--clock-invalid") && !(clockInvalid = ParseSwitch(args.options.at("--clock-invalid")))) {
    return UsageError("--clock-invalid needs on or off");
  }
  if (args.Has("--elapsed") &&
      !(elapsed = ParseUnsigned(args.options.at("--elapsed"), std::numeric_limits<uint32_t>::max()))) {
    return UsageError("--elapsed needs a number of seconds from 0 to 4294967295");
  }
  return UpdateDrive(*name, SystemNow(), [&](VirtualDrive& drive, const DriveState&) {
    if (lockState) drive.ForceLockState(static_cast<uint8_t>(*lockState));
    if (level2) drive.SetLevel2Password(*level2);
    if (clockInvalid) drive.SetClockInvalid(*clockInvalid);
    if (elapsed) drive.SetElapsedSeconds(static_cast<uint32_t>(*elapsed));
  });
}

int Fail(const ParsedArguments& args) {
  const auto name = DriveName(args);
  if (!name) return UsageError("invalid drive name '" + args.positionals[0] + "'");
  const auto operation = ParseOperation(args.positionals[1]);
  if (!operation) {
    return UsageError("unknown operation '" + args.positionals[1] + "'");
  }
  uint64_t times = 1;
  if (args.Has("--times")) {
    const auto parsed = ParseUnsigned(args.options.at("--times"), std::numeric_limits<uint32_t>::max());
    if (!parsed) return UsageError("--times needs a number from 0");
    times = *parsed;
  }
  std::optional<DriveError> error;
  if (args.Has("--error") && args.Has("--sense"))
    return UsageError("give either --error or --sense, not both");
  if (args.Has("--error")) {
    const auto code = ParseUnsigned(args.options.at("--error"), std::numeric_limits<uint32_t>::max());
    if (!code || *code == 0)
      return UsageError("--error needs a non-zero error number (use --sense for sense data)");
    error = DriveError::Errno(static_cast<int>(*code));
  } else if (args.Has("--sense")) {
    error = ParseSense(args.options.at("--sense"));
    if (!error) return UsageError("--sense needs KK-AA-QQ in hexadecimal, e.g. 05-74-40");
  } else if (times != 0) {
    return UsageError("fail needs --error N or --sense KK-AA-QQ");
  }
  return UpdateDrive(*name, SystemNow(), [&](VirtualDrive& drive, const DriveState&) {
    drive.ScriptFailure(*operation, static_cast<uint32_t>(times), error.value_or(DriveError{}));
  });
}

int Remove(const ParsedArguments& args) {
  const auto name = DriveName(args);
  if (!name) return UsageError("invalid drive name '" + args.positionals[0] + "'");
  if (auto error = DriveDirectory::FromEnvironment().Remove(*name)) return Failure(*name, *error);
  return kExitOk;
}

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"create", {{"--sectors"}, {"--clock-valid"}}, 1, Create},
      {"list", {}, 0, List},
      {"show", {{}, {"--json"}}, 1, Show},
      {"set", {{"--lock-state", "--level2", "--clock-invalid", "--elapsed"}, {}}, 1, Set},
      {"fail", {{"--times", "--error", "--sense"}, {}}, 2, Fail},
      {"remove", {}, 1, Remove},
  };
  return commands;
}

int Run(const std::vector<std::string>& argv) {
  if (argv.empty()) return UsageError("no command given");
  if (argv[0] == "--help" || argv[0] == "-h" || argv[0] == "help") {
    PrintUsage(std::cout);
    return kExitOk;
  }
  for (const auto& command : Commands()) {
    if (argv[0] != command.name) continue;
    const std::vector<std::string> rest(argv.begin() + 1, argv.end());
    for (const auto& arg : rest) {
      if (arg == "--help" || arg == "-h") {
        PrintUsage(std::cout);
        return kExitOk;
      }
    }
    std::string error;
    const auto parsed = ParseArguments(rest, command.options, error);
    if (!parsed) return UsageError(command.name + std::string(": ") + error);
    if (parsed->positionals.size() != command.positionals) {
      return UsageError(command.name + std::string(": expected ") + std::to_string(command.positionals) +
                        " argument(s), got " + std::to_string(parsed->positionals.size()));
    }
    return command.run(*parsed);
  }
  return UsageError("unknown command '" + argv[0] + "'");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "orsel-vdrive: " << e.what() << "\n";
    return kExitFailure;
  }
}
