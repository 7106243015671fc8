// The promises the programs rely on, checked through the loaded library.
#pragma once

#include <cstdint>
#include <string>

#include "loaded_library.h"
#include "tap_report.h"

namespace orselctrl::conformance {

// Test points of each part, for the plan.
inline constexpr int kSymbolPoints = 1;
inline constexpr int kReadPoints = 24;
inline constexpr int kWritePoints = 17;
// The point that asks for a handle for every listed drive.
inline constexpr int kHandlePoint = 3;

struct ReadOutcome {
  // Empty when the checks ran; otherwise why they could not (no such drive).
  std::string couldNotRun;
  // The handle of the drive checked, 0 when none was given.
  ORSEL_HANDLE handle = 0;
};

// The checks that change nothing on any drive: the search, the handles,
// the error records and every record read of drive `drive`.
ReadOutcome RunReadChecks(const Operations& ops, TapReport& tap, uint32_t drive);

// The whole life of drive `handle` as Settings and Auth drive it; the drive
// ends unconfigured, whatever it held.
void RunWriteChecks(const Operations& ops, TapReport& tap, ORSEL_HANDLE handle);

}  // namespace orselctrl::conformance
