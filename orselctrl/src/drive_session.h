// One locked read-modify-write of a drive file: Begin locks the drive
// directory and reads the drive, the caller changes State(), Commit writes it
// back when it changed. The lock is held until the session ends, so updates
// from other processes are never lost.
#pragma once

#include <filesystem>

#include "directory_lock.h"
#include "drive_state.h"
#include "sense.h"

namespace orsel::vdrive {

class DriveSession {
 public:
  explicit DriveSession(std::filesystem::path drivePath);

  MaybeError Begin();
  DriveState& State() { return state_; }
  MaybeError Commit();

 private:
  std::filesystem::path path_;
  DirectoryLock lock_;
  DriveState original_;
  DriveState state_;
  bool begun_ = false;
};

}  // namespace orsel::vdrive
