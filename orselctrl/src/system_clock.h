// The library's notion of now: the system clock.
#pragma once

#include <cstdint>

namespace orsel::vdrive {

// Seconds since 1970-01-01 UTC.
int64_t SystemNow();

}  // namespace orsel::vdrive
