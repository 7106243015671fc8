// The directory that holds the virtual drives, one NAME.vdrive file each:
// $ORSEL_VDRIVE_DIR when set, else $XDG_STATE_HOME/orsel/vdrives, else
// ~/.local/state/orsel/vdrives. Root running for a user through pkexec or
// sudo uses that user's ~/.local/state/orsel/vdrives.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "drive_state.h"
#include "sense.h"

namespace orsel::vdrive {

inline constexpr char kDriveDirectoryVariable[] = "ORSEL_VDRIVE_DIR";
inline constexpr char kDriveFileSuffix[] = ".vdrive";

// A plain file name: 1-64 of A-Z a-z 0-9 . _ -, not starting with a dot.
bool IsValidDriveName(std::string_view name);

class DriveDirectory {
 public:
  explicit DriveDirectory(std::filesystem::path path) : path_(std::move(path)) {}
  // Resolved from the environment at the moment of the call.
  static DriveDirectory FromEnvironment();

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path DrivePath(std::string_view name) const;

  // Sorted; empty when the directory does not exist.
  std::vector<std::string> DriveNames() const;

  // EEXIST when the drive is there already; creates the directory (0700) as needed.
  MaybeError Create(std::string_view name, const DriveState& state) const;
  MaybeError Remove(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace orsel::vdrive
