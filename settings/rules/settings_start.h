// The start-up of Settings, free of any window: the discovery of the one
// drive, its lock-state gate, the reads of its area table and time status,
// the mode, and what the form then holds. Each notice is shown as it is met,
// the dialog's as a box, orsel's printed, and start-up reads on once it is
// answered, so a drive changed meanwhile is read as it is then. It answers
// how far it got.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "device/drive_discovery.h"
#include "device/sequence_outcome.h"
#include "device/time_status.h"
#include "settings/rules/erase_period_form.h"
#include "settings/rules/settings_form.h"

namespace settings {

enum class StartReach {
  kNoDrive,     // no single drive, no handle or no status: ends after its notice
  kGateClosed,  // the drive waits for a password: ends after its notice
  // The area table or the time status could not be read: the dialog stays
  // open without its tables, its clock never ticks, and it runs as in change
  // mode; the form holds the drive's status alone.
  kHalfInitialised,
  kOpen,  // everything read; the form holds the drive as the dialog shows it
};

struct SettingsStart {
  StartReach reach = StartReach::kNoDrive;
  // For kNoDrive: why (kStatusReadFailed when the drive's status could not
  // be read); the front end adds what it says of its own, orsel its hint
  // for several drives.
  orsel::DiscoveryOutcome discovery = orsel::DiscoveryOutcome::kFound;
  SettingsForm form{};
  // The time status as start-up read it (kOpen only).
  std::optional<orsel::TimeStatus> time{};

  // The program ends once its notice is answered.
  bool Ends() const { return reach != StartReach::kHalfInitialised && reach != StartReach::kOpen; }
};

// Shows a notice, already in the user's language, and returns once the user
// has answered it.
using ShowNotice = std::function<void(const orsel::Notice&)>;

// Runs the start-up once the single-copy lock is taken, for the dialog and
// the terminal alike: on the drive of index `drive` when chosen (--drive),
// else on the one attached.
SettingsStart StartSettings(std::optional<uint32_t> drive, const ShowNotice& show);

}  // namespace settings
