/*
 * For a process running as root, finds the home of the user behind pkexec or sudo, and hands what
 * root created to the owner of the surrounding directory. In any other process the home comes back
 * empty and both ownership calls do nothing.
 */
#include "directory_owner.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace orsel::vdrive {
namespace {

std::optional<uid_t> UidFromVariable(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  unsigned long value = 0;
  const char* end = text + std::strlen(text);
  auto [last, ec] = std::from_chars(text, end, value);
  // The whole text must be digits: "1000x" stops before the end and counts as unset.
  if (ec != std::errc() || last != end) return std::nullopt;
  return static_cast<uid_t>(value);
}

// Best effort: a drive left to root is still usable by root.
std::optional<struct stat> OrdinaryOwnerOf(const std::filesystem::path& path) {
  struct stat info {};
  if (geteuid() != 0 || stat(path.c_str(), &info) != 0 || info.st_uid == 0) return std::nullopt;
  return info;
}

}  // namespace

std::optional<std::filesystem::path> InvokingUserHome() {
  if (geteuid() != 0) return std::nullopt;
  auto uid = UidFromVariable("PKEXEC_UID");
  // SUDO_UID is also tried when PKEXEC_UID is not a number, but a PKEXEC_UID of 0 ends in no home.
  if (!uid) uid = UidFromVariable("SUDO_UID");
  if (!uid || *uid == 0) return std::nullopt;
  const passwd* user = getpwuid(*uid);
  if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/') return std::nullopt;
  return std::filesystem::path(user->pw_dir);
}

void GiveToDirectoryOwner(int fd, const std::filesystem::path& directory) {
  if (const auto owner = OrdinaryOwnerOf(directory))
    static_cast<void>(fchown(fd, owner->st_uid, owner->st_gid));
}

void GiveToParentOwner(const std::filesystem::path& path) {
  if (const auto owner = OrdinaryOwnerOf(path.parent_path())) {
    static_cast<void>(chown(path.c_str(), owner->st_uid, owner->st_gid));
  }
}

}  // namespace orsel::vdrive
