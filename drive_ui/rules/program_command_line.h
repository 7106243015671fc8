// The command line of Settings and Auth, read before any window opens, so
// that --help, --version and a mistyped option are answered on the terminal
// and no window shows. Free of wx so that it is tested and fuzzed alone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/exit_status.h"
#include "base/result.h"
#include "device/drive_discovery.h"
#include "text/translation.h"

namespace drive_ui {

enum class Program { kSettings, kAuth };

// The executable's name, the caption of every box: "Settings", "Auth".
std::string_view ProgramName(Program program);

struct ProgramRequest {
  bool help = false;
  bool version = false;
  // The drive by its index in the library's listing, the number orsel list
  // shows; none: the one attached drive.
  std::optional<uint32_t> drive{};

  bool operator==(const ProgramRequest&) const = default;
};

struct ProgramUsageError {
  orsel::SourceText text{};
  std::string argument{};  // the argument at fault, when there is one

  bool operator==(const ProgramUsageError&) const = default;
};

// `args` without the program name. --help anywhere wins over every error,
// --version over every error but --help, as with orsel.
orsel::Result<ProgramRequest, ProgramUsageError> ParseProgramCommandLine(
    std::span<const std::string_view> args);

// What the program does before its window, in the user's language: opens
// its dialog on the chosen drive, or ends at once, with its ending's status,
// once `out` and `err` are written.
struct DialogStart {
  std::optional<uint32_t> drive{};  // none: the one attached drive
};

struct ProgramEnding {
  orsel::ExitStatus status = orsel::ExitStatus::kDone;
  std::string out{};
  std::string err{};
};

using ProgramStart = orsel::Result<DialogStart, ProgramEnding>;

ProgramStart StartProgram(Program program, std::span<const std::string_view> args);

// The same for this process: its arguments read in the user's language,
// `out` and `err` written to standard output and standard error.
ProgramStart ReadProcessCommandLine(Program program, int argc, char** argv);

// The program's exit status once its dialog has ended after discovery: a
// chosen drive that is not there is the one discovery failure the status
// tells, since a script asked for it.
orsel::ExitStatus ExitStatusOf(orsel::DiscoveryOutcome outcome);

}  // namespace drive_ui
