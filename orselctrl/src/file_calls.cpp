/*
 * Passes each call straight to the system, so the result and errno reach the caller unchanged.
 */
#include "file_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace orsel::vdrive::file_calls {

int StatAt(int folder, const char* name, struct stat* info) {
  return fstatat(folder, name, info, AT_SYMLINK_NOFOLLOW);
}

int OpenAt(int folder, const char* name, int flags, mode_t mode) {
  return openat(folder, name, flags, mode);
}

int Sync(int fd) {
  return fsync(fd);
}

// Both names are looked up from the same folder descriptor.
int RenameAt(int folder, const char* from, const char* to) {
  return renameat(folder, from, folder, to);
}

}  // namespace orsel::vdrive::file_calls
