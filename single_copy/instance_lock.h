// One Settings per drive folder, whoever starts it. The lock follows the
// drives: it lives in the folder the device library works on for this
// process (ORSEL_VDRIVE_DIR; the folder of the user root acts for under
// pkexec or sudo; the user's own), so the user's copy and a copy elevated for
// that user keep each other away, and copies on different folders do not.
//
// The lock is an exclusive flock on .settings-lock, a regular file of mode
// 0600 in the drive folder: the kernel drops it with the last descriptor, so
// it goes with the process however it ends, and there is no name another
// user could read, bind first or flood, as there would be for a socket. The
// file's bytes mean nothing. The folder is reached from / and the file opened
// in it without following any symlink; root acting for a user opens both with
// that user's rights alone, in a child process, and takes the descriptor
// back, so the file is the user's and root learns nothing of a folder the
// user could not reach.
//
// Whatever else stands in the file's place (a symlink, a FIFO, a file others
// may read) is replaced by a new file when it is ours or the folder is; what
// cannot be replaced (a folder, a stranger's file) counts as a running copy:
// the lock is never switched off by what someone put there.
//
// The folder is the one the library opens, by the library's own code
// (orselctrl_folder): the links it trusts are followed, a relative path is
// taken from the working folder, so every path to one folder meets in one
// lock. A folder others may write is refused, as the library refuses it.
// Where the lock cannot be had (the folder refused or unreachable, no file
// can be made), the copy does not run: a copy without the lock could write
// the drive beside another.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace single_copy {

struct InstanceLockKey {
  std::filesystem::path folder;   // empty: no lock
  std::optional<uid_t> actedFor;  // root takes the lock with this user's rights
};

// The key of the drive folder this process works on.
InstanceLockKey DriveFolderLockKey();

enum class InstanceLockState {
  kHeld,
  // Another copy holds it, or something that is not ours stands in its place.
  kAnotherCopyRuns,
  // Neither: the lock could not be had; see Error(). The copy must not run.
  kNotHeld,
};

class InstanceLock {
 public:
  explicit InstanceLock(const InstanceLockKey& key);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  // The lock goes with the object it is moved into.
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;

  InstanceLockState State() const { return state_; }
  // The folder, for messages.
  const std::string& Folder() const { return folder_; }
  // Why it is not held: the system's error number (0 when held).
  int Error() const { return error_; }
  // Not held because others than its user and root may write the folder.
  bool FolderOpenToOthers() const { return folderOpenToOthers_; }

 private:
  int file_ = -1;
  InstanceLockState state_ = InstanceLockState::kNotHeld;
  std::string folder_;
  int error_ = 0;
  bool folderOpenToOthers_ = false;
};

// The single-copy step of Settings, as the dialog and orsel take it: the lock
// of `key` (none: the drive folder's), held for as long as the caller keeps
// it; none when another copy runs, and this one is to end without a word. A
// lock that could not be had (kNotHeld) is answered too, for the caller to
// say why and end.
std::optional<InstanceLock> LockOutOtherCopies(const std::optional<InstanceLockKey>& key = std::nullopt);

// The drive folder when the library refuses it for being open to others
// (EPERM to every call): what a failed call then means, for the caller to
// name. Nothing when it is not, or cannot be looked at.
std::optional<std::filesystem::path> DriveFolderOpenToOthers();

}  // namespace single_copy
