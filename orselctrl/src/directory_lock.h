// Exclusive lock over the drives of one directory, held by a process for one
// read-modify-write. A separate lock file is used because a drive file is
// replaced by rename, which would strand a lock taken on the old file.
#pragma once

#include <filesystem>

#include "sense.h"

namespace orsel::vdrive {

inline constexpr char kLockFileName[] = ".lock";

class DirectoryLock {
 public:
  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();

  // Waits until no other holder is left.
  MaybeError Acquire(const std::filesystem::path& directory);
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace orsel::vdrive
