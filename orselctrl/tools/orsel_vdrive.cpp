// orsel-vdrive: creates, shows and adjusts the virtual drives that
// liborselctrl works on. Built twice: the installed tool, and a test build
// (ORSEL_TEST_BUILD) that also scripts failures and follows ORSEL_VDRIVE_NOW.
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "drive_directory.h"
#include "drive_report.h"
#include "tool_request.h"
#include "virtual_drive.h"

#if ORSEL_TEST_BUILD
#include "test_hooks.h"
#else
#include "system_clock.h"
#endif

namespace {

using namespace orsel::vdrive;

#if ORSEL_TEST_BUILD
// A constant, not a macro, so the branches that test it are compiled in both builds and cannot go
// stale in one of them. It also tells the parser whether to accept `fail` and the report whether
// scripted failures are acted on.
constexpr bool kTestBuild = true;
int64_t Now() {
  return TestBuildNow();
}
#else
constexpr bool kTestBuild = false;
int64_t Now() {
  return SystemNow();
}
#endif

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Help that was asked for goes to standard output with status 0, while Usage writes to standard
// error. The folder is worked out while printing, so the text names the one that applies in the
// caller's environment.
void PrintUsage(std::ostream& out) {
  out << "Usage: orsel-vdrive COMMAND [ARGUMENTS]\n"
         "       orsel-vdrive --version\n"
         "\n"
         "Virtual Orsel drives for liborselctrl, one file per drive.\n"
         "\n"
         "Commands:\n"
         "  create [--sectors N] [--clock-valid] NAME\n"
         "                  a new drive: no area layout, no key, clock invalid unless --clock-valid\n"
         "                  (default 7864320 sectors of 512 bytes); prints its file\n"
         "  list            the drives, one name a line\n"
         "  show NAME [--json]\n"
         "                  the drive's state, after the time that passed\n"
         "  set NAME [--lock-state 0-7] [--level2 on|off] [--clock-invalid on|off]\n"
         "           [--elapsed SECONDS]\n"
         "                  lock state 5 also discards the key; --elapsed sets the time\n"
         "                  since the last access\n";
  if (kTestBuild) {
    out << "  fail NAME OPERATION [--after K] [--times N] (--error N | --sense KK-AA-QQ)\n"
           "                  after K (default 0) calls of ORSEL_OPERATION pass, the next N\n"
           "                  (default 1) fail with that error number or sense data;\n"
           "                  --times 0 cancels\n";
  }
  out << "  remove NAME\n"
         "\n"
         "NAME is a plain file name: letters, digits, '.', '_' and '-', not starting with '.'.\n"
         "Options go before or after the names, as --option VALUE or --option=VALUE.\n"
         "\n"
         "Drive folder: $"
      << kDriveDirectoryVariable
      << "; else, for root started on a user's behalf (PKEXEC_UID,\n"
         "  SUDO_UID), that user's ~/.local/state/orsel/vdrives, used with that user's\n"
         "  rights only; else $XDG_STATE_HOME/orsel/vdrives; else ~/.local/state/orsel/vdrives\n"
         "  (now: "
      << DriveDirectory::FromEnvironment().Description()
      << ")\n"
         "A drive file that is a symlink or not a regular file is refused.\n";
  if (kTestBuild) {
    out << "ORSEL_VDRIVE_NOW=SECONDS (since 1970, UTC) stands in for the clock.\n"
           "This is a test build: its scripted failures and clock are not in the installed tool.\n";
  } else {
    out << "Scripted failures (fail) and ORSEL_VDRIVE_NOW exist only in test builds.\n";
  }
  out << "\n"
         "Exit status: 0 done, 1 the drive operation failed, 2 usage error.\n";
}

// Hands back the exit status, so a caller can report and leave in one return statement; Failure
// does the same.
int Usage(const std::string& message) {
  std::cerr << "orsel-vdrive: " << message << "\nTry 'orsel-vdrive --help'.\n";
  return kExitUsage;
}

// `what` is the drive's name or, from List, the folder. errorCode is read as an errno value.
int Failure(const std::string& what, const DriveError& error) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): orsel-vdrive runs one thread
  std::cerr << "orsel-vdrive: " << what << ": " << std::strerror(static_cast<int>(error.errorCode));
  // The library's one EPERM of its own: the folder is not used, and why.
  if (error.errorCode == EPERM) {
    // The error carries only a number, so the folder is examined again to find the reason. An
    // EPERM with another cause ends at kNone and keeps the plain message.
    const auto directory = DriveDirectory::FromEnvironment();
    switch (directory.RefusalOf()) {
      case DriveDirectory::Fault::kOpenToOthers:
        std::cerr << " (the drive folder " << directory.Description()
                  << " is refused: other users may write it; 'chmod go-w " << directory.Description()
                  << "' mends it)";
        break;
      case DriveDirectory::Fault::kModesNotKept:
        std::cerr << " (the drive folder " << directory.Description()
                  << " is on a file system that does not keep file modes, so others could take its lock; "
                     "use a folder on ext4, XFS, Btrfs or tmpfs)";
        break;
      case DriveDirectory::Fault::kNone:
        break;
    }
  }
  std::cerr << "\n";
  return kExitFailure;
}

// One locked read-modify-write of the drive, after catching up with time.
int UpdateDrive(const ToolRequest& request, int64_t now,
                const std::function<void(VirtualDrive&, const DriveState&)>& change) {
  const auto directory = DriveDirectory::FromEnvironment();
  // The callback has no failure of its own to report and returns nullopt, so an error seen below
  // comes from the directory's Update.
  const auto error = directory.Update(request.name, [&](DriveState& state) -> MaybeError {
    VirtualDrive drive(state, now);
    // Must come before `change`, which then acts on the drive as it stands at `now`. The other way
    // round, a newly forced lock state or elapsed time would itself go through the catch-up.
    drive.CatchUpWithTime();
    change(drive, state);
    return std::nullopt;
  });
  if (error) return Failure(request.name, *error);
  return kExitOk;
}

int Create(const ToolRequest& request) {
  const auto directory = DriveDirectory::FromEnvironment();
  // Builds the whole initial state up front. There is no earlier state to catch up with, so this
  // does not go through UpdateDrive.
  const DriveState state = NewDriveState(request.sectors, request.clockValid, Now());
  if (auto error = directory.Create(request.name, state)) return Failure(request.name, *error);
  // Printed only after success and with nothing else on the line, so a script can capture the
  // path.
  std::cout << directory.DrivePath(request.name).string() << "\n";
  return kExitOk;
}

int List() {
  const auto directory = DriveDirectory::FromEnvironment();
  const auto names = directory.ListDrives();
  if (!names) {
    // A folder not made yet holds no drive; any other failure is one.
    if (names.Error().errorCode != ENOENT) return Failure(directory.Description(), names.Error());
    return kExitOk;
  }
  for (const auto& name : *names) std::cout << name << "\n";
  return kExitOk;
}

// Goes through UpdateDrive instead of a plain read, so the state it prints has caught up with the
// time. One `now` serves both the update and the report; two clock readings could disagree about
// the elapsed time.
int Show(const ToolRequest& request) {
  const int64_t now = Now();
  DriveState shown;
  const int result =
      UpdateDrive(request, now, [&](VirtualDrive&, const DriveState& state) { shown = state; });
  // After a failed update `shown` may still be a default state, which must not be printed as the
  // drive's.
  if (result != kExitOk) return result;
  // The report refers to `shown` and does not copy it, so `shown` has to outlive the report. The
  // copy taken in the callback lets formatting happen after the update has ended.
  const DriveReport report{request.name, DriveDirectory::FromEnvironment().DrivePath(request.name), shown,
                           now, kTestBuild};
  std::cout << (request.json ? FormatReportJson(report) : FormatReportText(report));
  return kExitOk;
}

int Set(const ToolRequest& request) {
  const SetRequest& set = request.set;
  return UpdateDrive(request, Now(), [&](VirtualDrive& drive, const DriveState&) {
    // Each test asks whether the option was given, not what it says: `--level2 off` holds false
    // and still enters its branch, as does `--elapsed 0`. Changes are made in this fixed order,
    // whatever the order on the command line.
    if (set.lockState) drive.ForceLockState(*set.lockState);
    if (set.level2) drive.SetLevel2Password(*set.level2);
    if (set.clockInvalid) drive.SetClockInvalid(*set.clockInvalid);
    if (set.elapsed) drive.SetElapsedSeconds(*set.elapsed);
  });
}

int Fail(const ToolRequest& request) {
  const FailRequest& fail = request.fail;
  return UpdateDrive(request, Now(), [&](VirtualDrive& drive, const DriveState&) {
    // A count of zero is passed on as the request to cancel; ParseFail has already cleared the
    // error and the skip count then.
    drive.ScriptFailure(fail.operation, fail.times, fail.error, fail.after);
  });
}

int Remove(const ToolRequest& request) {
  if (auto error = DriveDirectory::FromEnvironment().Remove(request.name))
    return Failure(request.name, *error);
  return kExitOk;
}

int Run(const ToolRequest& request) {
  switch (request.command) {
    case ToolCommand::kHelp:
      PrintUsage(std::cout);
      return kExitOk;
    case ToolCommand::kCreate:
      return Create(request);
    case ToolCommand::kList:
      return List();
    case ToolCommand::kShow:
      return Show(request);
    case ToolCommand::kSet:
      return Set(request);
    case ToolCommand::kFail:
      return Fail(request);
    case ToolCommand::kRemove:
      return Remove(request);
  }
  // Reached only if the command is none of the enumerators above. Without a default label, a
  // compiler can warn about a command that was added but not handled.
  return kExitUsage;
}

// The tool may run as root over drives that hold key hashes: no core file of it.
void StayOutOfCoreFiles() {
  // The zero core limit below is not enough on its own: Linux does not apply it when cores are
  // piped to a handler program. Clearing the dumpable flag covers that case.
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  // Soft and hard limit are both zero, so an unprivileged process could not raise the limit again.
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first, before arguments are parsed or a drive file is read into memory.
  StayOutOfCoreFiles();
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Recognised only as the sole argument. `--version list` goes on to the parser, which rejects
    // it as an unknown command.
    if (args.size() == 1 && args[0] == "--version") {
      std::cout << "orsel-vdrive " ORSEL_VERSION "\n";
      return kExitOk;
    }
    const auto parsed = ParseToolRequest(args, kTestBuild);
    if (!parsed) return Usage(parsed.Error().message);
    return Run(*parsed);
  } catch (const std::exception& e) {
    // Standard exceptions, such as running out of memory, end as a message and status 1 instead of
    // terminating the process.
    std::cerr << "orsel-vdrive: " << e.what() << "\n";
    return kExitFailure;
  }
}
