// The backend of the test build of the library: ORSEL_VDRIVE_NOW, and the
// failures orsel-vdrive scripts.
#include "test_hooks.h"
#include "vdrive_backend.h"

namespace orsel::vdrive {

DriveBackend& TheBackend() {
  static VirtualDriveBackend backend({.now = TestBuildNow, .scriptedFailures = true});
  return backend;
}

}  // namespace orsel::vdrive
