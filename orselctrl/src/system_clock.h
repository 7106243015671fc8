// The library's notion of now. ORSEL_VDRIVE_NOW (seconds since 1970) replaces
// the real clock so tests can move a drive through time.
#pragma once

#include <cstdint>

namespace orsel::vdrive {

inline constexpr char kNowVariable[] = "ORSEL_VDRIVE_NOW";

// Seconds since 1970-01-01 UTC.
int64_t SystemNow();

}  // namespace orsel::vdrive
