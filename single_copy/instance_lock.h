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
// A lock file of ours is never replaced, as a running copy may hold it: a
// mode widened since (chmod -R go+r) is mended on the descriptor. Whatever
// else stands in its place (a symlink, a FIFO, a stranger's file) is
// replaced by a new file when it is ours or the folder is; what cannot be
// replaced (a folder) counts as a running copy: the lock is never switched
// off by what someone put there. A copy also marks the folder itself, so
// that a lock file removed from under a running copy lets no second one in.
//
// The folder is the one the library opens, by the library's own code
// (orselctrl_folder): the links it trusts are followed, a relative path is
// taken from the working folder, a missing one is not made, so every path to one folder meets in one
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

// Why a lock could not be had, beyond the error number.
enum class InstanceLockFault : unsigned char {
  kNone = 0,
  // Others than its user and root may write the folder.
  kFolderOpenToOthers = 1,
  // The folder's file system does not keep the modes that keep others out.
  kModesNotKept = 2,
};

enum class InstanceLockState {
  kHeld,
  // Another copy holds it, or something that is not ours stands in its place.
  kAnotherCopyRuns,
  // Neither: the lock could not be had; see Error(). The copy must not run.
  kNotHeld,
  // The folder is not there, and nothing is made for the lock: it holds no
  // drive to keep other copies from, and the copy finds none.
  kNoFolder,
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
  // What was wrong with the folder, when that is why it is not held.
  InstanceLockFault Fault() const { return fault_; }

 private:
  void Release();

  int file_ = -1;
  int marker_ = -1;
  InstanceLockState state_ = InstanceLockState::kNotHeld;
  std::string folder_;
  int error_ = 0;
  InstanceLockFault fault_ = InstanceLockFault::kNone;
};

// The single-copy step of Settings, as the dialog and orsel take it: the lock
// of `key` (none: the drive folder's), held for as long as the caller keeps
// it; none when another copy runs, and this one is to end without a word. A
// lock that could not be had (kNotHeld) is answered too, for the caller to
// say why and end.
std::optional<InstanceLock> LockOutOtherCopies(const std::optional<InstanceLockKey>& key = std::nullopt);

// The drive folder when the library refuses it (EPERM to every call) for
// being open to others, or for a file system that does not keep modes: what
// a failed call then means, for the caller to name. Nothing when it is not,
// or cannot be looked at; nothing is made there.
struct RefusedFolder {
  std::filesystem::path path;
  InstanceLockFault fault;
};
std::optional<RefusedFolder> RefusedDriveFolder();

}  // namespace single_copy
