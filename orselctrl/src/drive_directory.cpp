/*
 * Carries out each drive operation inside one folder, under the rights of the folder identity. The
 * public calls check the drive name, then pass their work to InFolder, which reaches the folder,
 * checks that it is private, takes the lock if asked and runs the work on the folder's descriptor.
 * A directory from Opened() reuses its kept descriptor; otherwise the path is opened anew for each
 * call.
 */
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

Result<DriveDirectory> DriveDirectory::Opened() const {
  // A directory that is already open returns a copy sharing the same descriptor, not a newly
  // opened folder.
  if (opened_) return *this;
  std::optional<UniqueFd> kept;
  if (auto error = identity_.Run([&]() -> MaybeError {
        auto folder = OpenFolder(path_, false, identity_.TrustedOwner());
        if (!folder) return folder.Error();
        if (auto refused = RequirePrivateFolder(folder->Get(), identity_.ActingUid())) return refused;
        // Run hands back only an error, so the descriptor leaves the lambda through kept.
        kept.emplace(std::move(*folder));
        return std::nullopt;
      })) {
    return *error;
  }
  DriveDirectory opened = *this;
  // Shared ownership lets DriveDirectory be copied: the descriptor lives until the last copy is
  // gone.
  opened.opened_ = std::make_shared<const UniqueFd>(std::move(*kept));
  return opened;
}

std::string DriveDirectory::OpenedIdentity() const {
  struct stat info {};
  if (!opened_ || fstat(opened_->Get(), &info) != 0) return {};
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

DriveDirectory::Fault DriveDirectory::RefusalOf() const {
  Fault fault = Fault::kNone;
  (void)identity_.Run([&]() -> MaybeError {
    UniqueFd reached;
    if (!opened_) {
      auto found = OpenFolder(path_, false, identity_.TrustedOwner());
      // This error is dropped with Run's result, so a folder that cannot be opened, such as a
      // missing one, reports kNone.
      if (!found) return found.Error();
      reached = std::move(*found);
    }
    const int folder = opened_ ? opened_->Get() : reached.Get();
    if (ModesNotKept(folder, identity_.ActingUid())) {
      fault = Fault::kModesNotKept;
    } else if (const auto refused = RequirePrivateFolder(folder, identity_.ActingUid());
               refused && refused->errorCode == EPERM) {
      fault = Fault::kOpenToOthers;
    }
    return std::nullopt;
  });
  return fault;
}

MaybeError DriveDirectory::InFolder(bool create, bool lock,
                                    const std::function<MaybeError(int folder)>& work) const {
  return identity_.Run([&]() -> MaybeError {
    UniqueFd reached;
    int folder = opened_ ? opened_->Get() : -1;
    if (!opened_) {
      auto found = OpenFolder(path_, create, identity_.TrustedOwner());
      if (!found) return found.Error();
      reached = std::move(*found);
      folder = reached.Get();
    }
    // Looked at again each time: a chmod between two calls counts.
    if (auto error = RequirePrivateFolder(folder, identity_.ActingUid())) return error;
    // held lives until the lambda returns, so the lock covers the whole of work. Without lock, an
    // empty OperationLock takes its place.
    Result<OperationLock> held = lock ? LockFolder(folder, identity_.ActingUid()) : OperationLock{};
    if (!held) return held.Error();
    return work(folder);
  });
}

template <class Value>
Result<Value> DriveDirectory::InFolder(bool create, bool lock,
                                       const std::function<Result<Value>(int folder)>& work) const {
  // Empty when the work never ran: the folder or the rights were not had.
  std::optional<Result<Value>> answer;
  if (auto error = InFolder(create, lock, [&](int folder) -> MaybeError {
        // The value travels through answer, because the untemplated InFolder can return only an
        // error.
        answer.emplace(work(folder));
        return ErrorOf(*answer);
      })) {
    return *error;
  }
  return std::move(*answer);
}

Result<std::vector<std::string>> DriveDirectory::ListDrives() const {
  // Takes no lock, so a listing does not wait for a running update; a drive may come or go right
  // after it.
  return InFolder<std::vector<std::string>>(false, false, ListDriveNames);
}

MaybeError DriveDirectory::Create(std::string_view name, const DriveState& state) const {
  if (!IsValidDriveName(name)) return DriveError::Errno(EINVAL);
  const std::string file = DriveFileName(name);
  return InFolder(true, true, [&](int folder) -> MaybeError {
    struct stat info {};
    // Not following links makes a dangling symlink count as existing. Check and write share one
    // lock, so two Create calls cannot both find the name free and the later one replace the
    // earlier drive.
    if (fstatat(folder, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return DriveError::Errno(EEXIST);
    if (errno != ENOENT) return DriveError::Errno(errno);
    // Done under the lock, so the temporary file of another Create or Update in progress is not
    // removed.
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
    // The result is held back until the state is saved. If change raises failedAttempts from 2 to
    // 3 and returns an error, the 3 is written first and the error returned after. A failed write
    // is reported in place of the result.
    const MaybeError result = change(state);
    // An unchanged state leaves the file untouched, which spares the write and its syncs.
    if (state != original) {
      RemoveTemporaryFiles(folder);
      if (auto error = WriteDriveFile(folder, file, state)) return error;
    }
    return result;
  });
}

}  // namespace orsel::vdrive
