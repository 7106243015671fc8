// Which folder holds the drives and with whose rights it is worked on, as
// the environment says: $ORSEL_VDRIVE_DIR when set, else (root started on a
// user's behalf) that user's ~/.local/state/orsel/vdrives, else
// $XDG_STATE_HOME/orsel/vdrives, else ~/.local/state/orsel/vdrives. The
// library and the single-copy lock of the programs both ask here, so that
// they always meet in one folder.
#pragma once

#include <filesystem>
#include <string>

#include "folder_identity.h"

namespace orsel::vdrive {

inline constexpr char kDriveDirectoryVariable[] = "ORSEL_VDRIVE_DIR";

struct DriveFolderLocation {
  // Empty for root acting for an id without an account: no folder is named.
  std::filesystem::path path;
  FolderIdentity identity;

  // The folder for messages: its path, or which id has no folder.
  std::string Description() const;
};

// Resolved from the environment at the moment of the call.
DriveFolderLocation DriveFolderFromEnvironment();

}  // namespace orsel::vdrive
