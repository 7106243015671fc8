#include "drive_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace orsel::vdrive {
namespace {

std::filesystem::path HomeDirectory() {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the environment is read, never changed, by the library
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
  // The reentrant lookup: any thread of the caller may be in the library.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      entry.pw_dir != nullptr)
    return entry.pw_dir;
  return "/";
}

std::filesystem::path StateHome(const FolderIdentity& identity) {
  // Root working for a user (Settings under pkexec) uses that user's drives,
  // the ones the user's Auth sees.
  if (identity.User()) return identity.User()->home / ".local" / "state";
  // The base directory rules ignore a relative XDG_STATE_HOME.
  // NOLINTNEXTLINE(concurrency-mt-unsafe): as above
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') return state;
  return HomeDirectory() / ".local" / "state";
}

}  // namespace

DriveFolderLocation DriveFolderFromEnvironment() {
  FolderIdentity identity = FolderIdentity::FromEnvironment();
  // NOLINTNEXTLINE(concurrency-mt-unsafe): as above
  if (const char* dir = std::getenv(kDriveDirectoryVariable); dir != nullptr && *dir != '\0') {
    return {dir, std::move(identity)};
  }
  // An id without an account has no folder; root's own is not it.
  if (identity.RefusedUid()) return {{}, std::move(identity)};
  auto path = StateHome(identity) / "orsel" / "vdrives";
  return {std::move(path), std::move(identity)};
}

std::string DriveFolderLocation::Description() const {
  if (path.empty() && identity.RefusedUid()) {
    return "the drive folder of user id " + std::to_string(*identity.RefusedUid()) + ", which has no account";
  }
  return path.string();
}

}  // namespace orsel::vdrive
