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
// the lock is never switched off by what someone put there. Only a folder
// that cannot be reached without a symlink, or where no file can be made,
// gives no lock, and the copy goes on, as the drive still guards its own data
// and password.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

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
  // Neither: the lock could not be made. The copy goes on, as a lock must
  // never keep the user from the drive.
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

 private:
  int file_ = -1;
  InstanceLockState state_ = InstanceLockState::kNotHeld;
};

// The single-copy step of Settings, as the dialog and orsel take it: the lock
// of `key` (none: the drive folder's), held for as long as the caller keeps
// it; none when another copy runs, and this one is to end. A lock that could
// not be made is kept all the same and lets this copy go on.
std::optional<InstanceLock> LockOutOtherCopies(const std::optional<InstanceLockKey>& key = std::nullopt);

}  // namespace single_copy
