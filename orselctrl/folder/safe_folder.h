// Reaching a drive folder without being led elsewhere: every step of the path
// is opened from the folder before it, and a symlink is followed only where
// nobody but root (or the trusted owner) can write, so that only they can
// have put it there. Everything in the folder is then reached through its
// descriptor, never by path again.
#pragma once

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
// can hold it and make the owner wait. What else stands by that name is
// replaced; a folder there is an error (EISDIR). An empty descriptor: the
// folder may not be written by this user, so no file can be made and
// nothing here will be written either; reads need no lock, as every write
// is a rename.
inline constexpr char kOperationLockFile[] = ".drive-lock";
Result<UniqueFd> LockFolder(int folder, uid_t actingUid);

}  // namespace orsel::vdrive
