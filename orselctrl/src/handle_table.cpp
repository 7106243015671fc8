#include "handle_table.h"

#include <algorithm>

namespace orsel::vdrive {

HandleTable& HandleTable::Instance() {
  static HandleTable table;
  return table;
}

uint32_t HandleTable::HandleFor(const DriveId& drive, std::size_t listed) {
  const std::lock_guard lock(mutex_);
  const auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.drive == drive; });
  if (it != entries_.end()) return static_cast<uint32_t>(it - entries_.begin()) + 1;
  if (entries_.size() >= std::max(capacity_, listed) || entries_.size() >= UINT32_MAX) return 0;
  entries_.push_back(Entry{drive, DriveError{}});
  return static_cast<uint32_t>(entries_.size());
}

const HandleTable::Entry* HandleTable::Find(uint32_t handle) const {
  if (handle == 0 || handle > entries_.size()) return nullptr;
  return &entries_[handle - 1];
}

std::optional<DriveId> HandleTable::Drive(uint32_t handle) const {
  const std::lock_guard lock(mutex_);
  const Entry* entry = Find(handle);
  if (entry == nullptr) return std::nullopt;
  return entry->drive;
}

void HandleTable::RecordFailure(uint32_t handle, const DriveError& error) {
  const std::lock_guard lock(mutex_);
  if (handle != 0 && handle <= entries_.size()) entries_[handle - 1].lastFailure = error;
}

std::optional<DriveError> HandleTable::LastFailure(uint32_t handle) const {
  const std::lock_guard lock(mutex_);
  const Entry* entry = Find(handle);
  if (entry == nullptr) return std::nullopt;
  return entry->lastFailure;
}

}  // namespace orsel::vdrive
