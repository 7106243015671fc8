// The handles this process has handed out: the drive each one opens and the
// most recent failure on it, which GetErrorInfo reports until the next one,
// and the listing of the last search, which the handle requests index.
//
// A look is one snapshot: ORSEL_SearchDevices stores the listing, and each
// ORSEL_GetDeviceHandle(i) takes drive i of it, so a drive that comes or goes
// meanwhile shifts nothing until the next search. A drive keeps its handle
// for as long as each search lists it. A search that no longer lists a drive
// releases its handle, and a handle number is never given again: handles
// count up from 1, so a released one can never reach a drive that appears
// later under the same name; its operations fail with ENODEV. The table
// thus holds no more drives than the last listing, and finds a drive's
// handle, and a handle's drive, without a scan.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "drive_backend.h"
#include "sense.h"

namespace orsel::vdrive {

class HandleTable {
 public:
  HandleTable() = default;
  static HandleTable& Instance();

  // Keeps `drives` as the listing the handle requests index, and releases
  // the handles of drives it no longer holds. Answers how many it holds.
  std::size_t TakeListing(std::vector<DriveId> drives);
  // Whether a search has stored a listing yet.
  bool Searched() const;
  // Drive `index` of the stored listing.
  std::optional<DriveId> Listed(std::size_t index) const;

  // The drive's handle, a new one if it has none; never 0 for a drive, 0
  // only when every number has been given.
  uint32_t HandleFor(const DriveId& drive);

  enum class Kind { kLive, kReleased, kUnknown };
  Kind KindOf(uint32_t handle) const;
  // Empty for a handle that is not live.
  std::optional<DriveId> Drive(uint32_t handle) const;

  // Handles that are not live are ignored.
  void RecordFailure(uint32_t handle, const DriveError& error);
  // A blank error before the first failure; empty for a handle that is not live.
  std::optional<DriveError> LastFailure(uint32_t handle) const;

 private:
  using Key = std::pair<std::string, std::string>;  // location, name
  static Key KeyOf(const DriveId& drive) { return {drive.location, drive.name}; }
  struct Entry {
    DriveId drive;
    DriveError lastFailure;
  };

  mutable std::mutex mutex_;
  std::vector<DriveId> listing_;
  bool searched_ = false;
  std::map<Key, uint32_t> handleOf_;
  std::unordered_map<uint32_t, Entry> entries_;
  uint32_t next_ = 1;  // the next number to give; never goes back
};

}  // namespace orsel::vdrive
