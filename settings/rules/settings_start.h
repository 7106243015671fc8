// The start-up of Settings, free of any window: the discovery of the one
// drive, its lock-state gate, the reads of its area table and time status,
// the mode, and what the form then holds. It answers how far it got and the
// notices met on the way, in order; the dialog shows them as its boxes, the
// terminal program prints them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "device/drive_discovery.h"
#include "device/sequence_outcome.h"
#include "device/time_status.h"
#include "settings/rules/erase_period_form.h"
#include "settings/rules/settings_form.h"

namespace settings {

enum class StartReach {
  kAnotherCopyRuns,  // this copy ends at once, without a word or a library call
  kNoDrive,          // no single drive, no handle or no status: ends after its notice
  kGateClosed,       // the drive waits for a password: ends after its notice
  // The area table or the time status could not be read: the dialog stays
  // open without its tables, its clock never ticks, and it runs as in change
  // mode; the form holds the drive's status alone.
  kHalfInitialised,
  kOpen,  // everything read; the form holds the drive as the dialog shows it
};

struct SettingsStart {
  StartReach reach = StartReach::kNoDrive;
  // For kNoDrive: why (kStatusReadFailed when the drive's status could not
  // be read).
  orsel::DiscoveryOutcome discovery = orsel::DiscoveryOutcome::kFound;
  // In the order they are shown, already in the user's language.
  std::vector<orsel::Notice> notices{};
  SettingsForm form{};
  // The time status as start-up read it (kOpen only).
  std::optional<orsel::TimeStatus> time{};

  // The program ends once the notices are shown.
  bool Ends() const { return reach != StartReach::kHalfInitialised && reach != StartReach::kOpen; }
};

// Runs the start-up once the single-copy lock has answered whether another
// copy runs on the same drives; on the drive of index `drive` when chosen.
SettingsStart StartSettings(bool anotherCopyRuns, std::optional<uint32_t> drive = std::nullopt);

// The same from the discovery on: the terminal finds the drive itself, since
// it may pick one of several.
SettingsStart StartSettingsOn(const orsel::DiscoveryResult& found);

}  // namespace settings
