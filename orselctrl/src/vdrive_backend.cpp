#include "vdrive_backend.h"

#include <cerrno>

#include "drive_directory.h"
#include "virtual_drive.h"

namespace orsel::vdrive {
namespace {

DriveDirectory DirectoryOf(const DriveId& drive) {
  return DriveDirectory(drive.location, FolderIdentity::FromEnvironment());
}

}  // namespace

std::vector<DriveId> VirtualDriveBackend::Enumerate() {
  const auto directory = DriveDirectory::FromEnvironment();
  auto names = directory.ListDrives();
  if (!names) {
    if (names.Error().errorCode == ENOENT) return {};
    return {DriveId{directory.Path().string(), ""}};
  }
  std::vector<DriveId> drives;
  for (auto& name : *names) drives.push_back(DriveId{directory.Path().string(), std::move(name)});
  return drives;
}

bool VirtualDriveBackend::Open(const DriveId& drive) {
  if (!options_.scriptedFailures || drive.name.empty()) return true;
  bool failed = false;
  const auto error = DirectoryOf(drive).Update(drive.name, [&](DriveState& state) -> MaybeError {
    VirtualDrive virtualDrive(state, options_.now());
    virtualDrive.CatchUpWithTime();
    failed = virtualDrive.TakeScriptedFailure(Operation::kGetDeviceHandle).has_value();
    return std::nullopt;
  });
  // A drive that cannot be read still gets a handle: its operations then
  // report why, which tells the user more than a missing handle.
  return !failed && !(error && error->errorCode == ENOENT);
}

MaybeError VirtualDriveBackend::Run(const DriveId& drive, Operation operation, const DriveAction& action) {
  const auto directory = DirectoryOf(drive);
  if (drive.name.empty()) {
    if (auto error = ErrorOf(directory.ListDrives())) return error;
    return DriveError::Errno(ENOENT);
  }
  const int64_t now = options_.now();
  return directory.Update(drive.name, [&](DriveState& state) -> MaybeError {
    VirtualDrive virtualDrive(state, now);
    virtualDrive.CatchUpWithTime();
    if (options_.scriptedFailures) {
      if (auto error = virtualDrive.TakeScriptedFailure(operation)) return error;
    }
    return action(virtualDrive);
  });
}

}  // namespace orsel::vdrive
