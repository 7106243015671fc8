// Reading and atomically replacing one drive file. Callers hold the
// directory's lock around a read and the write that follows it.
#pragma once

#include <filesystem>

#include "drive_state.h"
#include "sense.h"

namespace orsel::vdrive {

// ENOENT, EACCES, EIO ... from the system; EBADMSG for a torn or corrupt file.
MaybeError ReadDriveFile(const std::filesystem::path& path, DriveState& state);

// Writes a temporary file beside the drive, syncs it and renames it over the
// drive, so a crash leaves either the old or the new state.
MaybeError WriteDriveFile(const std::filesystem::path& path, const DriveState& state);

}  // namespace orsel::vdrive
