// Reading and atomically replacing one drive file in an open drive folder.
// Callers hold the folder's lock around a read and the write that follows it.
#pragma once

#include <string>
#include <vector>

#include "drive_state.h"
#include "result.h"
#include "sense.h"

namespace orsel::vdrive {

// ENOENT, EACCES, EIO ... from the system; EBADMSG for a torn or corrupt
// file. What is not a regular file is refused before it is read, each kind
// with its own error: ELOOP a symlink, EISDIR a folder, ESPIPE a FIFO, ENXIO a
// socket, ENODEV a device.
Result<DriveState> ReadDriveFile(int folder, const std::string& fileName);

// Writes a temporary file (mode 0600) beside the drive, syncs it, renames it
// over the drive and syncs the folder, so a crash leaves either the old or
// the new state, and at most a temporary file that RemoveTemporaryFiles clears.
MaybeError WriteDriveFile(int folder, const std::string& fileName, const DriveState& state);

// Removes what crashed writes left behind.
void RemoveTemporaryFiles(int folder);

// The drive names in the folder, sorted: every NAME.vdrive but folders. A
// drive file that is not a regular file still counts, so that its
// operations tell why it cannot be used.
Result<std::vector<std::string>> ListDriveNames(int folder);

}  // namespace orsel::vdrive
