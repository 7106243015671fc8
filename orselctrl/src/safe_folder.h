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

// Waits for the exclusive lock of the open folder. It is the folder itself
// that is locked, which nothing can swap; the lock holds until `folder` closes.
MaybeError LockFolder(const UniqueFd& folder);

}  // namespace orsel::vdrive
