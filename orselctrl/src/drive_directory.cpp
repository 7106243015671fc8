#include "drive_directory.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "drive_file.h"
#include "safe_folder.h"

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

DriveDirectory DriveDirectory::FromEnvironment() {
  FolderIdentity identity = FolderIdentity::FromEnvironment();
  // NOLINTNEXTLINE(concurrency-mt-unsafe): as above
  if (const char* dir = std::getenv(kDriveDirectoryVariable); dir != nullptr && *dir != '\0') {
    return DriveDirectory(dir, std::move(identity));
  }
  // An id without an account has no folder; root's own is not it.
  if (identity.RefusedUid()) return DriveDirectory({}, std::move(identity));
  auto path = StateHome(identity) / "orsel" / "vdrives";
  return DriveDirectory(std::move(path), std::move(identity));
}

std::string DriveDirectory::Description() const {
  if (path_.empty() && identity_.RefusedUid()) {
    return "the drive folder of user id " + std::to_string(*identity_.RefusedUid()) +
           ", which has no account";
  }
  return path_.string();
}

std::filesystem::path DriveDirectory::DrivePath(std::string_view name) const {
  return path_ / DriveFileName(name);
}

MaybeError DriveDirectory::InFolder(bool create, bool lock,
                                    const std::function<MaybeError(int folder)>& work) const {
  return identity_.Run([&]() -> MaybeError {
    const auto folder = OpenFolder(path_, create, identity_.TrustedOwner());
    if (!folder) return folder.Error();
    if (lock) {
      if (auto error = LockFolder(*folder)) return error;
    }
    return work(folder->Get());
  });
}

template <class Value>
Result<Value> DriveDirectory::InFolder(bool create, bool lock,
                                       const std::function<Result<Value>(int folder)>& work) const {
  // Empty when the work never ran: the folder or the rights were not had.
  std::optional<Result<Value>> answer;
  if (auto error = InFolder(create, lock, [&](int folder) -> MaybeError {
        answer.emplace(work(folder));
        return ErrorOf(*answer);
      })) {
    return *error;
  }
  return std::move(*answer);
}

Result<std::vector<std::string>> DriveDirectory::ListDrives() const {
  return InFolder<std::vector<std::string>>(false, false, ListDriveNames);
}

MaybeError DriveDirectory::Create(std::string_view name, const DriveState& state) const {
  if (!IsValidDriveName(name)) return DriveError::Errno(EINVAL);
  const std::string file = DriveFileName(name);
  return InFolder(true, true, [&](int folder) -> MaybeError {
    struct stat info {};
    if (fstatat(folder, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return DriveError::Errno(EEXIST);
    if (errno != ENOENT) return DriveError::Errno(errno);
    RemoveTemporaryFiles(folder);
    return WriteDriveFile(folder, file, state);
  });
}

MaybeError DriveDirectory::Remove(std::string_view name) const {
  if (!IsValidDriveName(name)) return DriveError::Errno(EINVAL);
  const std::string file = DriveFileName(name);
  return InFolder(false, true, [&](int folder) -> MaybeError {
    if (unlinkat(folder, file.c_str(), 0) != 0) return DriveError::Errno(errno);
    return std::nullopt;
  });
}

Result<DriveState> DriveDirectory::Read(std::string_view name) const {
  if (!IsValidDriveName(name)) return DriveError::Errno(EINVAL);
  const std::string file = DriveFileName(name);
  return InFolder<DriveState>(false, true, [&](int folder) { return ReadDriveFile(folder, file); });
}

MaybeError DriveDirectory::Update(std::string_view name,
                                  const std::function<MaybeError(DriveState&)>& change) const {
  if (!IsValidDriveName(name)) return DriveError::Errno(EINVAL);
  const std::string file = DriveFileName(name);
  return InFolder(false, true, [&](int folder) -> MaybeError {
    const auto read = ReadDriveFile(folder, file);
    if (!read) return read.Error();
    const DriveState& original = *read;
    DriveState state = original;
    const MaybeError result = change(state);
    if (state != original) {
      RemoveTemporaryFiles(folder);
      if (auto error = WriteDriveFile(folder, file, state)) return error;
    }
    return result;
  });
}

}  // namespace orsel::vdrive
