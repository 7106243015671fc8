/*
 * Gives out handle numbers for drives and keeps the last listing. Two maps mirror each other: one
 * leads from a drive's key to its number, the other from the number to the drive and its last
 * failure, so both must change together under the mutex. TakeListing prunes them and HandleFor
 * adds to them. Lookups return copies, which stay valid once the lock is released.
 */
#include "handle_table.h"

#include <set>

namespace orsel::vdrive {

HandleTable& HandleTable::Instance() {
  static HandleTable table;
  return table;
}

std::size_t HandleTable::TakeListing(std::vector<DriveId> drives) {
  // The keys must be collected before the listing is moved into the table below.
  std::set<Key> listed;
  for (const DriveId& drive : drives) listed.insert(KeyOf(drive));
  const std::lock_guard lock(mutex_);
  for (auto it = handleOf_.begin(); it != handleOf_.end();) {
    if (listed.count(it->first) != 0) {
      ++it;
      continue;
    }
    entries_.erase(it->second);
    it = handleOf_.erase(it);
  }
  listing_ = std::move(drives);
  searched_ = true;
  return listing_.size();
}

bool HandleTable::Searched() const {
  const std::lock_guard lock(mutex_);
  return searched_;
}

std::optional<DriveId> HandleTable::Listed(std::size_t index) const {
  const std::lock_guard lock(mutex_);
  if (index >= listing_.size()) return std::nullopt;
  return listing_[index];
}

uint32_t HandleTable::HandleFor(const DriveId& drive) {
  const std::lock_guard lock(mutex_);
  const auto [it, added] = handleOf_.try_emplace(KeyOf(drive), 0);
  if (!added) return it->second;
  // The counter wraps to 0 after 4294967295 is given. The key just inserted is taken out again, so
  // no drive is left mapped to 0.
  if (next_ == 0) {  // every number given: wrapping would reuse one
    handleOf_.erase(it);
    return 0;
  }
  it->second = next_++;
  entries_.emplace(it->second, Entry{drive, DriveError{}});
  return it->second;
}

HandleTable::Kind HandleTable::KindOf(uint32_t handle) const {
  const std::lock_guard lock(mutex_);
  if (entries_.count(handle) != 0) return Kind::kLive;
  // Numbers below the next one were given once.
  const bool given = handle != 0 && (next_ == 0 || handle < next_);
  // With next_ at 4, an absent handle 2 was released, while 0 and 4 are unknown.
  return given ? Kind::kReleased : Kind::kUnknown;
}

std::optional<DriveId> HandleTable::Drive(uint32_t handle) const {
  const std::lock_guard lock(mutex_);
  const auto it = entries_.find(handle);
  if (it == entries_.end()) return std::nullopt;
  return it->second.drive;
}

void HandleTable::RecordFailure(uint32_t handle, const DriveError& error) {
  const std::lock_guard lock(mutex_);
  if (const auto it = entries_.find(handle); it != entries_.end()) it->second.lastFailure = error;
}

std::optional<DriveError> HandleTable::LastFailure(uint32_t handle) const {
  const std::lock_guard lock(mutex_);
  const auto it = entries_.find(handle);
  if (it == entries_.end()) return std::nullopt;
  return it->second.lastFailure;
}

}  // namespace orsel::vdrive
