// The handles this process has handed out: the drive each one opens and the
// most recent failure on it, which GetErrorInfo reports until the next one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "sense.h"

namespace orsel::vdrive {

class HandleTable {
 public:
  static HandleTable& Instance();

  // Never 0.
  uint32_t Add(std::filesystem::path drivePath);
  std::optional<std::filesystem::path> DrivePath(uint32_t handle) const;

  // Unknown handles are ignored.
  void RecordFailure(uint32_t handle, const DriveError& error);
  // A blank error before the first failure; empty for an unknown handle.
  std::optional<DriveError> LastFailure(uint32_t handle) const;

 private:
  struct Entry {
    std::filesystem::path drivePath;
    DriveError lastFailure;
  };

  mutable std::mutex mutex_;
  std::unordered_map<uint32_t, Entry> entries_;
  uint32_t next_ = 1;
};

}  // namespace orsel::vdrive
