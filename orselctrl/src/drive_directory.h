// The folder that holds the virtual drives, one NAME.vdrive file each:
// $ORSEL_VDRIVE_DIR when set, else (root started on a user's behalf) that
// user's ~/.local/state/orsel/vdrives, else $XDG_STATE_HOME/orsel/vdrives,
// else ~/.local/state/orsel/vdrives. Everything here is done with the folder
// identity's rights, through a descriptor of the folder reached without
// following an untrusted symlink.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drive_folder.h"
#include "drive_name.h"
#include "drive_state.h"
#include "folder_identity.h"
#include "result.h"
#include "sense.h"
#include "unique_fd.h"

namespace orsel::vdrive {

class DriveDirectory {
 public:
  explicit DriveDirectory(std::filesystem::path path, FolderIdentity identity = {})
      : path_(std::move(path)), identity_(std::move(identity)) {}
  // Resolved from the environment at the moment of the call.
  static DriveDirectory FromEnvironment();

  // The same folder, opened now and kept open: every later call works in
  // what was opened here, whatever its path comes to name meanwhile. Refused
  // as every call refuses it (EPERM when others may write it).
  Result<DriveDirectory> Opened() const;
  // Which folder is open, by what stays with it (device and inode); empty
  // before Opened().
  std::string OpenedIdentity() const;

  // Empty for root acting for an id without an account, with no folder named.
  const std::filesystem::path& Path() const { return path_; }
  // The folder for messages: its path, or which id has no folder.
  std::string Description() const;
  const FolderIdentity& Identity() const { return identity_; }
  // For messages; the drive itself is reached through the folder.
  std::filesystem::path DrivePath(std::string_view name) const;

  // Why every call refuses the folder (EPERM), when it does; nothing is made
  // to find out.
  enum class Fault { kNone, kOpenToOthers, kModesNotKept };
  Fault RefusalOf() const;

  // Sorted; ENOENT when the folder does not exist.
  Result<std::vector<std::string>> ListDrives() const;

  // EEXIST when the drive is there already; creates the folder (0700) as needed.
  MaybeError Create(std::string_view name, const DriveState& state) const;
  MaybeError Remove(std::string_view name) const;
  Result<DriveState> Read(std::string_view name) const;
  // Every call refuses a folder others may write (EPERM, see
  // RequirePrivateFolder). One read-modify-write under the folder's lock, so no update of another
  // process is lost: the state is written back when `change` changed it,
  // also when it answers an error.
  MaybeError Update(std::string_view name, const std::function<MaybeError(DriveState&)>& change) const;

 private:
  MaybeError InFolder(bool create, bool lock, const std::function<MaybeError(int folder)>& work) const;
  template <class Value>
  Result<Value> InFolder(bool create, bool lock, const std::function<Result<Value>(int folder)>& work) const;

  std::filesystem::path path_;
  FolderIdentity identity_;
  std::shared_ptr<const UniqueFd> opened_;
};

}  // namespace orsel::vdrive
