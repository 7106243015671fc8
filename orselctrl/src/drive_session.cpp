/*
 * Keeps the drive as it was read beside the copy the caller changes, so Commit can tell by
 * comparing them whether to write.
 */
#include "drive_session.h"

#include <cerrno>

#include "drive_file.h"

namespace orsel::vdrive {

DriveSession::DriveSession(std::filesystem::path drivePath) : path_(std::move(drivePath)) {}

MaybeError DriveSession::Begin() {
  if (auto error = lock_.Acquire(path_.parent_path())) return error;
  if (auto error = ReadDriveFile(path_, original_)) {
    lock_.Release();
    return error;
  }
  state_ = original_;
  begun_ = true;
  return std::nullopt;
}

MaybeError DriveSession::Commit() {
  if (!begun_) return DriveError::Errno(EINVAL);
  MaybeError error;
  if (state_ != original_) error = WriteDriveFile(path_, state_);
  // Moves only after success, so a failed write is tried again by the next Commit.
  if (!error) original_ = state_;
  return error;
}

}  // namespace orsel::vdrive
