#include "vdrive_backend.h"

#include <cerrno>

#include "drive_directory.h"
#include "virtual_drive.h"

namespace orsel::vdrive {
namespace {

// The folder the search opened: a link re-pointed or a folder renamed since
// changes nothing until the next search.
const DriveDirectory& DirectoryOf(const DriveId& drive) {
  return *std::static_pointer_cast<const DriveDirectory>(drive.reach);
}

DriveId FolderError(const DriveDirectory& directory) {
  return DriveId{directory.Path().string(), "", std::make_shared<const DriveDirectory>(directory)};
}

}  // namespace

std::vector<DriveId> VirtualDriveBackend::Enumerate() {
  const auto directory = DriveDirectory::FromEnvironment();
  const auto opened = directory.Opened();
  if (!opened) {
    if (opened.Error().errorCode == ENOENT) return {};
    return {FolderError(directory)};
  }
  auto names = opened->ListDrives();
  if (!names) return {FolderError(directory)};
  const auto kept = std::make_shared<const DriveDirectory>(*opened);
  std::vector<DriveId> drives;
  for (auto& name : *names) drives.push_back(DriveId{opened->OpenedIdentity(), std::move(name), kept});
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
  const DriveDirectory& directory = DirectoryOf(drive);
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
