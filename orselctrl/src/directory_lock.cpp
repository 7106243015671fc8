#include "directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "directory_owner.h"

namespace orsel::vdrive {

DirectoryLock::~DirectoryLock() {
  Release();
}

MaybeError DirectoryLock::Acquire(const std::filesystem::path& directory) {
  Release();
  const auto path = directory / kLockFileName;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) GiveToDirectoryOwner(fd, directory);
  if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  // flock works on a read-only descriptor, so a reader without write access to
  // the lock file still serialises with the writers.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DriveError::Errno(errno);
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      const int error = errno;
      close(fd);
      return DriveError::Errno(error);
    }
  }
  fd_ = fd;
  return std::nullopt;
}

void DirectoryLock::Release() {
  if (fd_ >= 0) close(fd_);  // closing the descriptor drops the lock
  fd_ = -1;
}

}  // namespace orsel::vdrive
