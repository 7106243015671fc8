// The command line of orsel-vdrive, as an installed and as a test build read
// it. Arguments are the input split at each zero byte. Whatever is accepted
// names a valid drive, stays within the ranges the help states, and reads
// back the same when written out as a command line again.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "drive_name.h"
#include "fuzz_check.h"
#include "tool_request.h"

namespace orsel::vdrive {
namespace {

// Limits the arguments split from the input. The command lines rebuilt by CommandLine do not pass
// through this limit; their longest forms have nine arguments.
constexpr std::size_t kMaxArguments = 16;

std::string SenseText(const DriveError& error) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X", error.senseKey, error.asc, error.ascq);
  return text;
}

// The request as a command line, written with the other spellings the parser
// accepts (options after the names, "--name=value").
std::vector<std::string> CommandLine(const ToolRequest& request) {
  const auto number = [](uint64_t value) { return std::to_string(value); };
  switch (request.command) {
    case ToolCommand::kHelp:
      return {"--help"};
    case ToolCommand::kList:
      return {"list"};
    case ToolCommand::kRemove:
      return {"remove", request.name};
    case ToolCommand::kCreate: {
      // The capacity goes before the name and --clock-valid after it, so reading back covers
      // options on both sides of the name.
      std::vector<std::string> args = {"create", "--sectors=" + number(request.sectors), request.name};
      if (request.clockValid) args.push_back("--clock-valid");
      return args;
    }
    case ToolCommand::kShow: {
      std::vector<std::string> args = {"show", request.name};
      // Inserted right behind the command, giving "show --json NAME", where the other branches put
      // most options after the name.
      if (request.json) args.insert(args.begin() + 1, "--json");
      return args;
    }
    case ToolCommand::kSet: {
      std::vector<std::string> args = {"set", request.name};
      const SetRequest& set = request.set;
      // Each option is written if it is present, whatever its value, so an explicit "off" or an
      // elapsed time of 0 is kept apart from an option not given. The forms "--name value" and
      // "--name=value" are mixed on purpose of coverage.
      if (set.lockState) args.insert(args.end(), {"--lock-state", number(WireValue(*set.lockState))});
      if (set.level2) args.push_back(std::string("--level2=") + (*set.level2 ? "on" : "off"));
      if (set.clockInvalid) args.insert(args.end(), {"--clock-invalid", *set.clockInvalid ? "on" : "off"});
      if (set.elapsed) args.insert(args.end(), {"--elapsed", number(*set.elapsed)});
      return args;
    }
    case ToolCommand::kFail: {
      const FailRequest& fail = request.fail;
      std::vector<std::string> args = {"fail", request.name,
                                       "ORSEL_" + std::string(OperationName(fail.operation)), "--times",
                                       number(fail.times)};
      // A count of 0 cancels a scripted failure. CheckAccepted has by then established that delay
      // and error are at their defaults, so leaving them out loses nothing.
      if (fail.times == 0) return args;
      args.insert(args.end(), {"--after", number(fail.after)});
      // An error is written either as a code or as a sense triple. A request holding both would
      // lose its sense bytes here and then fail the comparison in CheckAccepted.
      if (fail.error.errorCode != 0) {
        args.insert(args.end(), {"--error", number(fail.error.errorCode)});
      } else {
        args.push_back("--sense=" + SenseText(fail.error));
      }
      return args;
    }
  }
  // Reached if the command matches none of the cases; the empty command line then goes to the
  // parser.
  return {};
}

void CheckAccepted(const ToolRequest& request, bool testBuild) {
  const bool takesName = request.command != ToolCommand::kHelp && request.command != ToolCommand::kList;
  fuzz::Expect(!takesName || IsValidDriveName(request.name), "a drive name is a plain file name");
  fuzz::Expect(request.command != ToolCommand::kFail || testBuild, "only a test build scripts failures");
  // Holds for each accepted command, so a request that takes no capacity must still carry a
  // default within the range.
  fuzz::Expect(request.sectors != 0 && request.sectors != ~uint64_t{0}, "a capacity of at least one sector");
  if (request.command == ToolCommand::kFail && request.fail.times == 0) {
    fuzz::Expect(request.fail.after == 0 && request.fail.error == DriveError{},
                 "a cancel carries nothing else");
  }
  // The same build kind is passed again, as "fail" is accepted in a test build alone. Comparing
  // whole requests also catches a field that the parser sets and CommandLine does not write.
  const auto again = ParseToolRequest(CommandLine(request), testBuild);
  fuzz::Expect(again && *again == request, "the request written out reads back the same");
}

}  // namespace
}  // namespace orsel::vdrive

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace orsel::vdrive;
  if (size == 0) return 0;
  // The lowest bit of the first byte picks the build, so 0x00 reads as installed and 0x01 as test;
  // the arguments start at the second byte. The empty input has to be turned away before this
  // read.
  const bool testBuild = (data[0] & 1) != 0;
  const std::vector<std::string> args =
      orsel::fuzz::ZeroSeparatedArguments(data + 1, size - 1, kMaxArguments);
  const auto parsed = ParseToolRequest(args, testBuild);
  if (!parsed) {
    // Refusing is a normal result for random input, but it must come with a message.
    orsel::fuzz::Expect(!parsed.Error().message.empty(), "a refusal says why");
    return 0;
  }
  CheckAccepted(*parsed, testBuild);
  return 0;
}
