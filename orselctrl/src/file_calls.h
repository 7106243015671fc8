// The system calls by which a drive file is looked at, opened, synced and
// replaced. The libraries and the tools link file_calls.cpp, which makes the
// calls and nothing else; the library's own tests link file_call_seam.cpp in
// its place, which records them in order and can change the folder between
// two of them, so that the order and the checks of the drive-file code can
// be seen from outside. Never in an installed binary.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace orsel::vdrive::file_calls {

// fstatat without following a symlink.
int StatAt(int folder, const char* name, struct stat* info);
int OpenAt(int folder, const char* name, int flags, mode_t mode);
int Sync(int fd);
int RenameAt(int folder, const char* from, const char* to);

}  // namespace orsel::vdrive::file_calls
