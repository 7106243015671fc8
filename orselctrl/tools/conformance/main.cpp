// orselctrl-conformance: checks a device-control library against what
// Settings, Auth and orsel rely on, and reports in TAP.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "checks.h"
#include "loaded_library.h"
#include "tap_report.h"

namespace orselctrl::conformance {
namespace {

// Exit statuses (documented in the manual page).
constexpr int kAllPassed = 0;
constexpr int kOneFailed = 1;
constexpr int kCouldNotRun = 2;

constexpr const char* kProgram = "orselctrl-conformance";
constexpr const char* kUsage =
    "usage: orselctrl-conformance [--library PATH] [--drive N] [--write [--yes]]\n"
    "\n"
    "Checks a device-control library (default: liborselctrl.so.1, as the programs\n"
    "load it) and reports in TAP version 14 on standard output.\n"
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
  Request request;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> value;
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const bool takesValue = arg == "--library" || arg == "--drive";
    if (takesValue && !value) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s: %s needs a value\n", kProgram, arg.c_str());
        return std::nullopt;
      }
      value = argv[++i];
    }
    if (!takesValue && value) {
      std::fprintf(stderr, "%s: %s takes no value\n", kProgram, arg.c_str());
      return std::nullopt;
    }
    if (arg == "--library") {
      if (value->empty()) {
        std::fprintf(stderr, "%s: --library needs a path\n", kProgram);
        return std::nullopt;
      }
      request.library = *value;
    } else if (arg == "--drive") {
      const auto index = ParseIndex(*value);
      if (!index) {
        std::fprintf(stderr, "%s: --drive takes a drive number from 0, not '%s'\n", kProgram, value->c_str());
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
      std::fprintf(stderr, "%s: unknown argument '%s'\n", kProgram, arg.c_str());
      return std::nullopt;
    }
  }
  if (request.yes && !request.write) {
    std::fprintf(stderr, "%s: --yes goes with --write\n", kProgram);
    return std::nullopt;
  }
  return request;
}

// The write run erases the drive: asked on a terminal, refused without one
// unless --yes said so beforehand.
bool Confirmed(const Request& request) {
  if (request.yes) return true;
  if (isatty(STDIN_FILENO) == 0) {
    std::fprintf(stderr, "%s: --write erases drive %u; without a terminal to ask on, give --yes\n", kProgram,
                 request.drive);
    return false;
  }
  std::fprintf(stderr,
               "%s: --write ERASES drive %u: its layout, its key and the data of its protected area.\n"
               "Type yes to go on: ",
               kProgram, request.drive);
  std::fflush(stderr);
  char answer[16] = {};
  if (std::fgets(answer, sizeof answer, stdin) == nullptr) {
    std::fprintf(stderr, "\n%s: not confirmed, nothing done\n", kProgram);
    return false;
  }
  if (std::strcmp(answer, "yes\n") != 0) {
    std::fprintf(stderr, "%s: not confirmed, nothing done\n", kProgram);
    return false;
  }
  return true;
}

int Run(int argc, char** argv) {
  const auto request = ParseArguments(argc, argv);
  if (!request) {
    std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
    return kCouldNotRun;
  }
  if (request->help) {
    std::fputs(kUsage, stdout);
    return kAllPassed;
  }
  if (request->write) {
    if (!Confirmed(*request)) return kCouldNotRun;
    // The test keys live in this process: no core file of it.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
  }

  TapReport tap(stdout);
  const LoadedLibrary library(request->library);
  if (!library.Loaded()) {
    std::fprintf(stderr, "%s: cannot load %s: %s\n", kProgram, request->library.c_str(),
                 library.Error().c_str());
    std::fputs("TAP version 14\n", stdout);
    tap.BailOut("cannot load " + request->library);
    return kCouldNotRun;
  }
  tap.Start(kSymbolPoints + kReadPoints + (request->write ? kWritePoints : 0));
  std::string missing;
  for (const std::string& name : library.Missing()) missing += (missing.empty() ? "" : ", ") + name;
  tap.Report("the library defines the 18 operations", "dlsym", "-",
             missing.empty() ? Outcome::Pass()
                             : Outcome::Fail("operations the library does not define",
                                             "all 18 operations of orselctrl.h", "missing: " + missing));
  if (!missing.empty()) {
    std::fprintf(stderr, "%s: %s has no symbol %s\n", kProgram, request->library.c_str(), missing.c_str());
    tap.BailOut("missing symbol " + missing);
    return kCouldNotRun;
  }

  const ReadOutcome read = RunReadChecks(library.Ops(), tap, request->drive);
  if (!read.couldNotRun.empty()) {
    std::fprintf(stderr, "%s: %s\n", kProgram, read.couldNotRun.c_str());
    tap.BailOut(read.couldNotRun);
    return kCouldNotRun;
  }
  if (request->write) {
    RunWriteChecks(library.Ops(), tap, read.handle);
  }
  return tap.AnyFailed() ? kOneFailed : kAllPassed;
}

}  // namespace
}  // namespace orselctrl::conformance

int main(int argc, char** argv) {
  return orselctrl::conformance::Run(argc, argv);
}
