#include "handle_table.h"

namespace orsel::vdrive {

HandleTable& HandleTable::Instance() {
  static HandleTable table;
  return table;
}

uint32_t HandleTable::Add(std::filesystem::path drivePath) {
  const std::lock_guard lock(mutex_);
  while (next_ == 0 || entries_.contains(next_)) ++next_;
  const uint32_t handle = next_++;
  entries_.emplace(handle, Entry{std::move(drivePath), DriveError{}});
  return handle;
}

std::optional<std::filesystem::path> HandleTable::DrivePath(uint32_t handle) const {
  const std::lock_guard lock(mutex_);
  const auto it = entries_.find(handle);
  if (it == entries_.end()) return std::nullopt;
  return it->second.drivePath;
}

void HandleTable::RecordFailure(uint32_t handle, const DriveError& error) {
  const std::lock_guard lock(mutex_);
  if (auto it = entries_.find(handle); it != entries_.end()) it->second.lastFailure = error;
}

std::optional<DriveError> HandleTable::LastFailure(uint32_t handle) const {
  const std::lock_guard lock(mutex_);
  const auto it = entries_.find(handle);
  if (it == entries_.end()) return std::nullopt;
  return it->second.lastFailure;
}

}  // namespace orsel::vdrive
