// Finding the drive to work on and reading its status, as both programs do
// when their main dialog initialises and orsel does for every command: the
// one attached drive, or the one chosen by its index in the library's
// listing (the number orsel list shows).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/device_status.h"
#include "device/error_info.h"
#include "device/sequence_outcome.h"
#include "orselctrl.h"
#include "text/translation.h"

namespace orsel {

enum class DiscoveryOutcome {
  kFound,             // handle and status are valid
  kNoDrive,           // the search found none
  kMoreThanOneDrive,  // any count above 1, however large
  kNoHandle,          // the handle request answered 0; no status was read
  kStatusReadFailed,  // the handle is valid; `error` tells why
  kNoSuchDrive,       // the chosen index is not below the search's count
};

struct DiscoveryResult {
  DiscoveryOutcome outcome = DiscoveryOutcome::kNoDrive;
  ORSEL_HANDLE handle = 0;
  DeviceStatus status;
  ErrorInfo error;     // of a failed status read
  uint32_t index = 0;  // the drive's place in the listing
};

// Search, handle request and status read, each step only after the previous
// one succeeded. Without `index` the handle is asked for only when exactly
// one drive is attached; with it, for that drive however many there are.
DiscoveryResult DiscoverDrive(std::optional<uint32_t> index = std::nullopt);

inline constexpr SourceText kNoSuchDriveText = TR_NOOP("その番号のドライブはありません");

// The text shown for kNoDrive, kMoreThanOneDrive, kNoHandle and
// kNoSuchDrive; empty for the two outcomes that have no fixed text. The
// front end translates it where it shows it.
SourceText DiscoveryMessage(DiscoveryOutcome outcome);

// What the user is told when discovery did not find the drive, as the
// dialogs' boxes and orsel show it: the fixed text translated (the number
// asked for after kNoSuchDrive's) as a warning, or the device error of a
// failed status read; none for kFound.
std::optional<Notice> DiscoveryNotice(const DiscoveryResult& found);

}  // namespace orsel
