// What the C runtime answers from state the whole process shares, asked in
// one place: an error number's text and the environment.
#pragma once

#include <string>

namespace orsel {

// The system's text for an errno value, as strerror words it.
std::string ErrorText(int error);

// The environment variable `name` as the process has it; nullptr when unset.
const char* EnvironmentValue(const char* name);

}  // namespace orsel
