// One Settings per drive folder, whoever starts it. The lock follows the
// drives: its name comes from the folder the device library works on for
// this process (ORSEL_VDRIVE_DIR; the folder of the user root acts for under
// pkexec or sudo; the user's own), so the user's copy and a copy elevated for
// that user keep each other away, and copies on different folders do not.
//
// The lock is a listening Unix socket in the abstract namespace. It goes with
// the process that holds it, leaves nothing in any folder, and has no path
// that could be planted or pointed elsewhere. Any local user can bind any
// abstract name, though, so a name counts as held only when the kernel says
// (SO_PEERCRED) that its holder is root, the user whose drives these are or
// the folder's owner. A stranger who binds the name first therefore cannot
// keep Settings away from the drive; at worst two copies on that folder run
// side by side, as before there was a lock, and the drive still guards its
// own data and password. The name is made from the folder's device and inode
// numbers, which only those who may reach the folder can read.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace settings {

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

}  // namespace settings
