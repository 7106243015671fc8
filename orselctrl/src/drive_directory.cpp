#include "drive_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "drive_file.h"
#include "drive_folder.h"
#include "safe_folder.h"

namespace orsel::vdrive {

DriveDirectory DriveDirectory::FromEnvironment() {
  DriveFolderLocation location = DriveFolderFromEnvironment();
  return DriveDirectory(std::move(location.path), std::move(location.identity));
}

std::string DriveDirectory::Description() const {
  return DriveFolderLocation{path_, identity_}.Description();
}

std::filesystem::path DriveDirectory::DrivePath(std::string_view name) const {
  return path_ / DriveFileName(name);
}

MaybeError DriveDirectory::InFolder(bool create, bool lock,
                                    const std::function<MaybeError(int folder)>& work) const {
  return identity_.Run([&]() -> MaybeError {
    const auto folder = OpenFolder(path_, create, identity_.TrustedOwner());
    if (!folder) return folder.Error();
    if (auto error = RequirePrivateFolder(folder->Get(), identity_.ActingUid())) return error;
    Result<UniqueFd> held = lock ? LockFolder(folder->Get(), identity_.ActingUid()) : UniqueFd();
    if (!held) return held.Error();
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
