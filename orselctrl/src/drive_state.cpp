/*
 * Sets a new drive's size and clock fields, leaving the rest at DriveState's defaults.
 */
#include "drive_state.h"

namespace orsel::vdrive {

DriveState NewDriveState(uint64_t totalSectors, bool clockValid, int64_t now) {
  DriveState state;
  state.totalSectors = totalSectors;
  state.lastAccess = now;
  state.clockValid = clockValid;
  return state;
}

}  // namespace orsel::vdrive
