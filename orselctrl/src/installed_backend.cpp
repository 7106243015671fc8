// The backend of the library that is installed: the real clock, and scripted
// failures left alone.
#include "system_clock.h"
#include "vdrive_backend.h"

namespace orsel::vdrive {

DriveBackend& TheBackend() {
  static VirtualDriveBackend backend({.now = SystemNow, .scriptedFailures = false});
  return backend;
}

}  // namespace orsel::vdrive
