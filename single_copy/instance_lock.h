// One Settings per drive folder, whoever starts it. The lock follows the
// drives: its name comes from the folder the device library works on for
// this process (ORSEL_VDRIVE_DIR; the folder of the user root acts for under
// pkexec or sudo; the user's own), so the user's copy and a copy elevated for
// that user keep each other away, and copies on different folders do not.
//
// The lock is a listening Unix socket in the abstract namespace. It goes with
// the process that holds it and has no path that could be planted or pointed
// elsewhere. Its name is a random token kept in the drive folder
// (.settings-lock, mode 0600), made by the first copy: only those who may read
// the folder's files learn it, so a stranger cannot bind it first. The folder
// is reached from / without following any symlink, and root acting for a user
// reads or makes the token with that user's rights alone, in a child process,
// so that it learns nothing of a folder the user could not reach. A name
// counts as held only when the kernel says (SO_PEERCRED) that its holder is
// root, the user whose drives these are or the folder's owner. Without a
// token (a folder behind a symlink, or out of reach) there is no lock, and
// the copy goes on, as the drive still guards its own data and password.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace single_copy {

struct InstanceLockKey {
  std::string name;                   // abstract socket name, without the leading NUL
  std::vector<uid_t> trustedHolders;  // whose copies a held name stands for
};

// The key of the drive folder this process works on.
InstanceLockKey DriveFolderLockKey();

enum class InstanceLockState {
  kHeld,
  kAnotherCopyRuns,
  // Neither: the lock could not be made, or a stranger holds the name. The
  // copy goes on, as a lock must never keep the user from the drive.
  kNotHeld,
};

class InstanceLock {
 public:
  explicit InstanceLock(const InstanceLockKey& key);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  InstanceLockState State() const { return state_; }

 private:
  int socket_ = -1;
  InstanceLockState state_ = InstanceLockState::kNotHeld;
};

}  // namespace single_copy
