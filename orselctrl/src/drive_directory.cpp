#include "drive_directory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "directory_lock.h"
#include "directory_owner.h"
#include "drive_file.h"

namespace orsel::vdrive {
namespace {

constexpr std::size_t kMaxNameLength = 64;

std::filesystem::path HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
  if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr)
    return user->pw_dir;
  return "/";
}

std::filesystem::path StateHome() {
  // Root working for a user (Settings under pkexec) uses that user's drives,
  // the ones the user's Auth sees.
  if (auto home = InvokingUserHome()) return *home / ".local" / "state";
  // The base directory rules ignore a relative XDG_STATE_HOME.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') return state;
  return HomeDirectory() / ".local" / "state";
}

bool IsDriveFileName(const std::string& fileName) {
  const std::string_view suffix = kDriveFileSuffix;
  return fileName.size() > suffix.size() && fileName.ends_with(suffix) &&
         IsValidDriveName(std::string_view(fileName).substr(0, fileName.size() - suffix.size()));
}

MaybeError MakeDirectories(const std::filesystem::path& path) {
  std::filesystem::path partial;
  for (const auto& part : path) {
    partial /= part;
    if (mkdir(partial.c_str(), 0700) == 0) {
      GiveToParentOwner(partial);
    } else if (errno != EEXIST) {
      return DriveError::Errno(errno);
    }
  }
  return std::nullopt;
}

}  // namespace

bool IsValidDriveName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  });
}

DriveDirectory DriveDirectory::FromEnvironment() {
  if (const char* dir = std::getenv(kDriveDirectoryVariable); dir != nullptr && *dir != '\0') {
    return DriveDirectory(dir);
  }
  return DriveDirectory(StateHome() / "orsel" / "vdrives");
}

std::filesystem::path DriveDirectory::DrivePath(std::string_view name) const {
  return path_ / (std::string(name) + kDriveFileSuffix);
}

std::vector<std::string> DriveDirectory::DriveNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string fileName = it->path().filename().string();
    std::error_code typeError;
    if (IsDriveFileName(fileName) && it->is_regular_file(typeError)) {
      names.push_back(fileName.substr(0, fileName.size() - std::string_view(kDriveFileSuffix).size()));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

MaybeError DriveDirectory::Create(std::string_view name, const DriveState& state) const {
  if (!IsValidDriveName(name)) return DriveError::Errno(EINVAL);
  if (auto error = MakeDirectories(path_)) return error;
  DirectoryLock lock;
  if (auto error = lock.Acquire(path_)) return error;
  const auto path = DrivePath(name);
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) return DriveError::Errno(EEXIST);
  if (errno != ENOENT) return DriveError::Errno(errno);
  return WriteDriveFile(path, state);
}

MaybeError DriveDirectory::Remove(std::string_view name) const {
  if (!IsValidDriveName(name)) return DriveError::Errno(EINVAL);
  DirectoryLock lock;
  if (auto error = lock.Acquire(path_)) return error;
  if (unlink(DrivePath(name).c_str()) != 0) return DriveError::Errno(errno);
  return std::nullopt;
}

}  // namespace orsel::vdrive
