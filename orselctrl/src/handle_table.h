// The handles this process has handed out: the drive each one opens and the
// most recent failure on it, which GetErrorInfo reports until the next one.
// The C interface cannot release a handle, so a drive keeps the one handle it
// got first, and the table holds at most kMaxHandles drives, or as many as
// are listed at once when there are more: every drive listed can be opened.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "drive_backend.h"
#include "sense.h"

namespace orsel::vdrive {

class HandleTable {
 public:
  static constexpr std::size_t kMaxHandles = 1024;

  explicit HandleTable(std::size_t capacity = kMaxHandles) : capacity_(capacity) {}
  static HandleTable& Instance();

  // Never 0 for a drive; 0 when the table is full. `listed`: how many
  // drives the listing that holds `drive` has; the table takes that many.
  uint32_t HandleFor(const DriveId& drive, std::size_t listed = 0);
  std::optional<DriveId> Drive(uint32_t handle) const;

  // Unknown handles are ignored.
  void RecordFailure(uint32_t handle, const DriveError& error);
  // A blank error before the first failure; empty for an unknown handle.
  std::optional<DriveError> LastFailure(uint32_t handle) const;

 private:
  struct Entry {
    DriveId drive;
    DriveError lastFailure;
  };
  const Entry* Find(uint32_t handle) const;

  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // handle n is entries_[n - 1]
};

}  // namespace orsel::vdrive
