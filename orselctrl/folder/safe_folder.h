// Reaching a drive folder without being led elsewhere: every step of the path
// is opened from the folder before it, and a symlink is followed only where
// nobody but root (or the trusted owner) can write, so that only they can
// have put it there. Everything in the folder is then reached through its
// descriptor, never by path again.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "result.h"
#include "sense.h"
#include "unique_fd.h"

namespace orsel::vdrive {

// ELOOP for a symlink that is not followed, ENOTDIR for a file in the way.
// With `create`, missing folders are made on the way, mode 0700.
Result<UniqueFd> OpenFolder(const std::filesystem::path& path, bool create,
                            std::optional<uid_t> trustedOwner);

// EPERM when anyone but `actingUid` and root may change what the folder
// holds: group or other write bits, or another owner. There they could
// rename a lock file away or plant a drive.
MaybeError RequirePrivateFolder(int folder, uid_t actingUid);

// Holds the folder's operation lock until the answer closes: an exclusive
// flock on kOperationLockFile, a regular file of mode 0600 that only the
// folder's owner can open, so that nobody who can merely read the folder
// can hold it and make the owner wait, and then on the folder itself, which
// nobody can remove from under the holder. A lock file of ours is never
// replaced, as a copy may hold it: a mode widened since is mended on the
// descriptor (EPERM where the file system does not keep it). What else
// stands by that name (a link, a FIFO, a stranger's file) is replaced; a
// folder there is an error (EISDIR). Not held: the folder may not be
// written by this user, so no file can be made and nothing here will be
// written either; reads need no lock, as every write is a rename.
inline constexpr char kOperationLockFile[] = ".drive-lock";
struct OperationLock {
  UniqueFd file;
  UniqueFd folder;
  bool Held() const { return file.IsOpen(); }
};
Result<OperationLock> LockFolder(int folder, uid_t actingUid);

// Sets a lock file of ours back to mode 0600, `info` updated; EPERM when the
// file system does not keep the mode, or the error of the refused change.
MaybeError MendLockFileMode(int file, struct stat& info);

// Whether the folder's file system does not keep the modes that keep others
// out: one whose modes are fixed at mount time or refused (FAT, exFAT, NTFS,
// SMB), or where a lock file of ours has kept a mode no call can mend.
// Nothing is made to find out.
bool ModesNotKept(int folder, uid_t actingUid);

// Whether `held` is still what stands at `name` in `folder`.
bool StandsAt(int folder, const char* name, const struct stat& held);

}  // namespace orsel::vdrive
