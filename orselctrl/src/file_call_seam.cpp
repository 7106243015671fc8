// Linked by the library's tests instead of file_calls.cpp.
#include "file_call_seam.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "drive_name.h"
#include "file_calls.h"

namespace orsel::vdrive::file_calls {
namespace {

// Replaces the random tail of a temporary name by "*", so that recorded calls are the same on
// every run: ".a.vdrive.Ab12Cd" becomes ".a.vdrive.*".
std::string Shown(const char* name) {
  if (!IsTemporaryFileName(name)) return name;
  const std::string text = name;
  return text.substr(0, text.rfind('.') + 1) + "*";
}

}  // namespace

Seam& TheSeam() {
  static Seam seam;
  return seam;
}

int StatAt(int folder, const char* name, struct stat* info) {
  TheSeam().calls.push_back("stat " + Shown(name));
  return fstatat(folder, name, info, AT_SYMLINK_NOFOLLOW);
}

int OpenAt(int folder, const char* name, int flags, mode_t mode) {
  Seam& seam = TheSeam();
  seam.calls.push_back("open " + Shown(name));
  if (seam.beforeOpen && seam.beforeOpenOf == name) {
    // Taken out and cleared before it runs, so a step that itself opens this name through OpenAt
    // is not started again.
    const auto step = std::move(seam.beforeOpen);
    seam.beforeOpen = nullptr;
    step();
  }
  return openat(folder, name, flags, mode);
}

int Sync(int fd) {
  struct stat info {};
  // A descriptor carries no name, so its type is asked for; if fstat fails, the call is recorded
  // as a file sync.
  const bool folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  TheSeam().calls.push_back(folder ? "sync folder" : "sync file");
  return fsync(fd);
}

int RenameAt(int folder, const char* from, const char* to) {
  TheSeam().calls.push_back("rename " + Shown(from) + " " + Shown(to));
  return renameat(folder, from, folder, to);
}

}  // namespace orsel::vdrive::file_calls
