// The computer's own clock as the main dialog shows it, in local time.
#pragma once

#include <ctime>
#include <string>

namespace settings {

// "%Y/%m/%d %H:%M:%S" of `now` in local time; empty when the C library cannot
// break the time down or format it.
std::string PcClockText(std::time_t now);

}  // namespace settings
