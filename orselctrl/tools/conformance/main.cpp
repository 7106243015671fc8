// orselctrl-conformance: checks a device-control library against what
// Settings, Auth and orsel rely on, and reports in TAP.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "checks.h"
#include "loaded_library.h"
#include "tap_report.h"

namespace orselctrl::conformance {
namespace {

// Exit statuses (documented in the manual page).
constexpr int kAllPassed = 0;
// One or more failed points; the run still went through to its end.
constexpr int kOneFailed = 1;
// Also covers bad arguments, a refused confirmation and a library that lacks an operation.
constexpr int kCouldNotRun = 2;

constexpr const char* kProgram = "orselctrl-conformance";
constexpr const char* kUsage =
    "usage: orselctrl-conformance [--library PATH] [--drive N] [--write [--yes]]\n"
    "\n"
    "Checks a device-control library (default: liborselctrl.so.1, as the programs\n"
    "load it) and reports in TAP version 13 on standard output.\n"
    "\n"
    "  --library PATH  the library to load with dlopen\n"
    "  --drive N       the drive to check, counted from 0 (default 0)\n"
    "  --write         also drive the whole life of drive N: ERASES IT\n"
    "  --yes           with --write, do not ask (for scripts)\n"
    "\n"
    "Exit status: 0 every test point passed, 1 one failed, 2 could not run.\n";

struct Request {
  std::string library = kDefaultLibrary;
  uint32_t drive = 0;
  bool write = false;
  bool yes = false;
  bool help = false;
};

std::optional<uint32_t> ParseIndex(const std::string& text) {
  // Nine digits reach at most 999,999,999, which fits 32 bits, so the loop below cannot overflow.
  // An index with ten digits is refused even where it would fit.
  if (text.empty() || text.size() > 9) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}

// Answers the request, or nothing after saying on stderr what is wrong.
std::optional<Request> ParseArguments(int argc, char** argv) {
  // Arguments overwrite these defaults as they come, so a repeated option keeps its last value.
  Request request;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> value;
    // Only the first '=' splits, so a path may contain more of them: "--library=/a=b" gives
    // "/a=b". The value must be copied out before the argument is cut down to its name.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const bool takesValue = arg == "--library" || arg == "--drive";
    if (takesValue && !value) {
      if (i + 1 >= argc) {
        std::cerr << kProgram << ": " << arg << " needs a value\n";
        return std::nullopt;
      }
      // Advancing i consumes the value, so the loop does not read it again as an option.
      value = argv[++i];
    }
    if (!takesValue && value) {
      std::cerr << kProgram << ": " << arg << " takes no value\n";
      return std::nullopt;
    }
    if (arg == "--library") {
      // Reached by "--library=" as well as by an empty argument after the option.
      if (value->empty()) {
        std::cerr << kProgram << ": --library needs a path\n";
        return std::nullopt;
      }
      request.library = *value;
    } else if (arg == "--drive") {
      const auto index = ParseIndex(*value);
      if (!index) {
        std::cerr << kProgram << ": --drive takes a drive number from 0, not '" << *value << "'\n";
        return std::nullopt;
      }
      request.drive = *index;
    } else if (arg == "--write") {
      request.write = true;
    } else if (arg == "--yes") {
      request.yes = true;
    } else if (arg == "--help" || arg == "-h") {
      request.help = true;
    } else {
      std::cerr << kProgram << ": unknown argument '" << arg << "'\n";
      return std::nullopt;
    }
  }
  // Checked after the loop because --yes may stand before --write.
  if (request.yes && !request.write) {
    std::cerr << kProgram << ": --yes goes with --write\n";
    return std::nullopt;
  }
  return request;
}

// The write run erases the drive: asked on a terminal, refused without one
// unless --yes said so beforehand.
bool Confirmed(const Request& request) {
  if (request.yes) return true;
  // The answer is read from standard input, so that is the stream that must be a terminal; piped
  // text can never confirm an erase.
  if (isatty(STDIN_FILENO) == 0) {
    std::cerr << kProgram << ": --write erases drive " << request.drive
              << "; without a terminal to ask on, give --yes\n";
    return false;
  }
  // The question goes to stderr, leaving standard output to the TAP report.
  std::cerr << kProgram << ": --write ERASES drive " << request.drive
            << ": its layout, its key and the data of its protected area.\nType yes to go on: ";
  char answer[16] = {};
  // End of input leaves the cursor after the prompt, hence the leading line break in the message.
  if (std::fgets(answer, sizeof answer, stdin) == nullptr) {
    std::cerr << "\n" << kProgram << ": not confirmed, nothing done\n";
    return false;
  }
  // Only the exact line counts: "y", "YES", or "yes" ended by end of input without a line break
  // all refuse. A line too long for the buffer is cut and cannot match either.
  if (std::strcmp(answer, "yes\n") != 0) {
    std::cerr << kProgram << ": not confirmed, nothing done\n";
    return false;
  }
  return true;
}

// Runs the stages in order of risk: arguments, confirmation, load, symbols, read checks, and write
// checks last. A stage that cannot go on returns before the next one starts.
int Run(int argc, char** argv) {
  const auto request = ParseArguments(argc, argv);
  if (!request) {
    std::cerr << "Try '" << kProgram << " --help'.\n";
    return kCouldNotRun;
  }
  if (request->help) {
    std::cout << kUsage;
    return kAllPassed;
  }
  if (request->write) {
    // Asked before the library is loaded, so a refusal leaves no library code run at all.
    if (!Confirmed(*request)) return kCouldNotRun;
    // The test keys live in this process: no core file of it.
    const rlimit noCore{0, 0};
    // Set before any key exists in memory. The hard limit is 0 as well, so an ordinary process
    // cannot raise it again.
    setrlimit(RLIMIT_CORE, &noCore);
  }

  TapReport tap(std::cout);
  const LoadedLibrary library(request->library);
  if (!library.Loaded()) {
    std::cerr << kProgram << ": cannot load " << request->library << ": " << library.Error() << "\n";
    // This path ends before tap.Start is called, so it writes the version line itself ahead of the
    // bail-out.
    std::cout << "TAP version 13\n";
    tap.BailOut("cannot load " + request->library);
    return kCouldNotRun;
  }
  // The plan is 1 + 24 = 25 points, or 42 with the 17 write points. A check added or removed must
  // change its constant in checks.h too.
  tap.Start(kSymbolPoints + kReadPoints + (request->write ? kWritePoints : 0));
  std::string missing;
  for (const std::string& name : library.Missing()) missing += (missing.empty() ? "" : ", ") + name;
  tap.Report("the library defines the 18 operations", "dlsym", "-",
             missing.empty() ? Outcome::Pass()
                             : Outcome::Fail("operations the library does not define",
                                             "all 18 operations of orselctrl.h", "missing: " + missing));
  // The checks call through the table without testing for null, so a single missing operation has
  // to end the run here.
  if (!missing.empty()) {
    std::cerr << kProgram << ": " << request->library << " has no symbol " << missing << "\n";
    tap.BailOut("missing symbol " + missing);
    return kCouldNotRun;
  }

  // Must come before the write checks: it changes nothing on the drive and yields the handle they
  // work with.
  const ReadOutcome read = RunReadChecks(library.Ops(), tap, request->drive);
  // Nothing has been written to the drive at this point, even with --write.
  if (!read.couldNotRun.empty()) {
    std::cerr << kProgram << ": " << read.couldNotRun << "\n";
    tap.BailOut(read.couldNotRun);
    return kCouldNotRun;
  }
  if (request->write) {
    RunWriteChecks(library.Ops(), tap, read.handle);
  }
  // A failed point does not stop the run; it shows only here, in the exit status.
  return tap.AnyFailed() ? kOneFailed : kAllPassed;
}

}  // namespace
}  // namespace orselctrl::conformance

int main(int argc, char** argv) {
  return orselctrl::conformance::Run(argc, argv);
}
