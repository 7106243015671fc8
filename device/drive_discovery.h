// Finding the one attached drive and reading its status, as both programs
// do when their main dialog initialises.
#pragma once

#include <cstdint>

#include "device/device_status.h"
#include "device/error_info.h"
#include "device/translation.h"
#include "orselctrl.h"

namespace orsel {

enum class DiscoveryOutcome {
  kFound,             // handle and status are valid
  kNoDrive,           // the search found none
  kMoreThanOneDrive,  // any count above 1, however large
  kNoHandle,          // the handle request answered 0; no status was read
  kStatusReadFailed,  // the handle is valid; `error` tells why
};

struct DiscoveryResult {
  DiscoveryOutcome outcome = DiscoveryOutcome::kNoDrive;
  ORSEL_HANDLE handle = 0;
  DeviceStatus status;
  ErrorInfo error;  // of a failed status read
};

// Search, handle request (only for exactly one drive) and status read, each
// step only after the previous one succeeded.
DiscoveryResult DiscoverDrive();

// The text shown for kNoDrive, kMoreThanOneDrive and kNoHandle; empty for
// the two outcomes that have no fixed text. The front end translates it
// where it shows it.
SourceText DiscoveryMessage(DiscoveryOutcome outcome);

}  // namespace orsel
