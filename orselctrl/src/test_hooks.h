// What only test builds of the library and of orsel-vdrive do: a clock that
// the environment sets, and failures scripted into the drive. Installed
// builds never compile this file.
#pragma once

#include <cstdint>

namespace orsel::vdrive {

inline constexpr char kNowVariable[] = "ORSEL_VDRIVE_NOW";

// ORSEL_VDRIVE_NOW (seconds since 1970, up to the end of year 9999) when set,
// else the system clock.
int64_t TestBuildNow();

}  // namespace orsel::vdrive
