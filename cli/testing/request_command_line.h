// A request written back as a command line, for the tests and the fuzzer
// that check every request parses back to itself.
#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace cli {

// The request as a command line that parses back to it.
std::vector<std::string> ToCommandLine(const Request& request);

}  // namespace cli
