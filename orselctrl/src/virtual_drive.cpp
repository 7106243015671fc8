/*
 * Models a drive as a state machine over a DriveState that the caller owns: operations check the
 * lock state, change the state and return std::nullopt, or return an error saying why they
 * refused. Set-up goes in order: areas with a protected one among them, then encryption, then a
 * key, after which Authenticate unlocks. CatchUpWithTime measures idle time from lastAccess, which
 * successful accesses move to now_, so it has to run before the operation itself. Expiry or too
 * many wrong keys lose the key, and ClearEncryption leads back from there to the unsecured state.
 */
#include "virtual_drive.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace orsel::vdrive {
namespace {

constexpr uint32_t kMinRetryLimit = 1;
// The limit is narrowed to uint8_t when it is stored, so this maximum must not go above 255.
constexpr uint32_t kMaxRetryLimit = 99;

bool IsValidRetryLimit(uint32_t limit) {
  return limit >= kMinRetryLimit && limit <= kMaxRetryLimit;
}

}  // namespace

// Idle time equal to a period is enough: with a last access at 1000 and an erase period of 600,
// the key stands at 1599 and is gone at 1600. A period of 0 turns its action off. Catching up does
// not count as an access, so lastAccess stays.
void VirtualDrive::CatchUpWithTime() {
  const int64_t idle = now_ - state_.lastAccess;
  if (state_.HasKey() && state_.erasePeriodSeconds != 0 && idle >= state_.erasePeriodSeconds) {
    state_.expired = true;
    LoseKey();
  }
  // After an erasure the state is kLost, so this test fails and the loss is not covered by an
  // ordinary lock.
  if (state_.lockState == LockState::kUnlocked && state_.idleLockPeriodSeconds != 0 &&
      idle >= state_.idleLockPeriodSeconds) {
    state_.lockState = LockedState();
  }
}

// Counts down `after` first, then `remaining`. With after 2 and remaining 1, two calls pass, the
// third fails and the script is gone. Calls of other operations do not touch the counters.
MaybeError VirtualDrive::TakeScriptedFailure(Operation operation) {
  auto& scripts = state_.scriptedFailures;
  auto it = std::find_if(scripts.begin(), scripts.end(),
                         [operation](const ScriptedFailure& s) { return s.operation == operation; });
  if (it == scripts.end()) return std::nullopt;
  if (it->after > 0) {
    --it->after;
    return std::nullopt;
  }
  // Copied first, because erasing the script would leave `it` dangling.
  const DriveError error = it->error;
  if (--it->remaining == 0) scripts.erase(it);
  return error;
}

DeviceStatusRecord VirtualDrive::Status() const {
  return DeviceStatusRecord(state_.lockState, state_.level2PasswordSet);
}

AreaTableRecord VirtualDrive::AreaTable() const {
  return AreaTableRecord(state_.totalSectors, state_.areas);
}

TimeStatusRecord VirtualDrive::TimeStatus() const {
  TimeStatusRecord record;
  record.SetClockInvalid(!state_.clockValid);
  record.SetExpired(state_.expired);
  // The clock runs as an offset from now_, so it advances with the time given from outside.
  if (state_.clockValid) record.SetClock(CivilTimeAt(now_ + state_.clockOffset));
  record.SetElapsedSeconds(ElapsedSeconds());
  record.SetErasePeriodSeconds(state_.erasePeriodSeconds);
  return record;
}

uint32_t VirtualDrive::ElapsedSeconds() const {
  const int64_t idle = now_ - state_.lastAccess;
  // An access time ahead of now_ reads as 0, and a very long idle time stops at the largest 32-bit
  // value instead of wrapping.
  return static_cast<uint32_t>(std::clamp<int64_t>(idle, 0, std::numeric_limits<uint32_t>::max()));
}

// Setting the clock is not an access: otherwise anyone could put off the
// automatic erasure without the password.
MaybeError VirtualDrive::SetCurrentTime(const ClockRecord& clock) {
  const auto seconds = SecondsSinceEpoch(clock.Time());
  if (!seconds) return sense::kInvalidFieldInCdb;
  // A clock of 1000 set at now_ 400 stores 600, so at now_ 450 the drive reports 1050.
  state_.clockOffset = *seconds - now_;
  state_.clockValid = true;
  return std::nullopt;
}

// The new layout is parsed and checked in a local vector, so a refused list leaves the old areas
// in place.
MaybeError VirtualDrive::SetAreas(std::span<const uint8_t> entries) {
  if (auto error = RequireSetUpAllowed()) return error;
  // The whole-multiple check also guarantees that the loop below can take a full entry at each
  // offset.
  if (entries.empty() || entries.size() % AreaEntryRecord::kSize != 0 ||
      entries.size() / AreaEntryRecord::kSize > AreaTableRecord::kMaxEntries) {
    return sense::kParameterListLengthError;
  }
  std::vector<AreaEntryRecord> areas;
  for (std::size_t offset = 0; offset < entries.size(); offset += AreaEntryRecord::kSize) {
    areas.push_back(AreaEntryRecord::FromBytes(entries.subspan(offset).first<AreaEntryRecord::kSize>()));
  }
  if (auto error = ValidateAreas(areas)) return error;
  state_.areas = std::move(areas);
  MarkAccessed();
  return std::nullopt;
}

// Works on a sorted copy, so entries may come in any order and the caller's order is what gets
// stored.
MaybeError VirtualDrive::ValidateAreas(std::span<const AreaEntryRecord> areas) const {
  std::vector<AreaEntryRecord> byStart(areas.begin(), areas.end());
  for (const auto& area : byStart) {
    const uint64_t count = area.SectorCount();
    // Subtracting from the total avoids an overflow in start plus count, and the start check
    // before it keeps the subtraction from wrapping. With 100 sectors, start 90 and count 10 fits,
    // but count 11 does not.
    if (count == 0 || area.IsUnallocated() || area.StartLba() > state_.totalSectors ||
        count > state_.totalSectors - area.StartLba()) {
      return sense::kInvalidFieldInParameterList;
    }
  }
  std::sort(byStart.begin(), byStart.end(),
            [](const AreaEntryRecord& a, const AreaEntryRecord& b) { return a.StartLba() < b.StartLba(); });
  for (std::size_t i = 1; i < byStart.size(); ++i) {
    // Once sorted, comparing neighbours finds any overlap. Areas that just touch are allowed:
    // start 0 with count 10 may be followed by start 10.
    if (byStart[i - 1].StartLba() + byStart[i - 1].SectorCount() > byStart[i].StartLba()) {
      return sense::kInvalidFieldInParameterList;
    }
  }
  return std::nullopt;
}

// Refused while the drive holds (or has lost) a key over an encrypted area:
// the encryption information has to be cleared first.
MaybeError VirtualDrive::ResetAreas() {
  if (state_.encryption && (state_.lockState != LockState::kUnsecured || state_.HasKey())) {
    return sense::kSecurityError;
  }
  // Built aside because it still reads the old state. The clock offset and the scripted failures
  // are carried over; the areas and periods are not.
  DriveState fresh = NewDriveState(state_.totalSectors, state_.clockValid, now_);
  fresh.clockOffset = state_.clockOffset;
  fresh.scriptedFailures = std::move(state_.scriptedFailures);
  state_ = std::move(fresh);
  return std::nullopt;
}

MaybeError VirtualDrive::SetEncryption() {
  if (auto error = RequireSetUpAllowed()) return error;
  // Encryption needs at least one protected area to apply to.
  if (std::none_of(state_.areas.begin(), state_.areas.end(),
                   [](const AreaEntryRecord& area) { return area.IsProtectedArea(); })) {
    return sense::kCommandSequenceError;
  }
  state_.encryption = true;
  MarkAccessed();
  return std::nullopt;
}

// Clearing discards every key and with it the protected data, so it needs no
// password; an unlocked drive has to be logged out first.
MaybeError VirtualDrive::ClearEncryption() {
  // The lost state is let through here, although Reconnect keeps it and the set-up calls refuse
  // it. The areas and both periods survive the clearing.
  if (state_.lockState == LockState::kUnlocked) return sense::kCommandSequenceError;
  state_.encryption = false;
  state_.keyHash.clear();
  state_.level2PasswordSet = false;
  state_.retryLimit = 0;
  state_.failedAttempts = 0;
  state_.expired = false;
  state_.lockState = LockState::kUnsecured;
  MarkAccessed();
  return std::nullopt;
}

MaybeError VirtualDrive::SetAuthKey(AuthKeyBytes key, uint32_t retryLimit) {
  if (!IsValidRetryLimit(retryLimit)) return sense::kInvalidFieldInCdb;
  if (auto error = RequireSetUpAllowed()) return error;
  if (!state_.encryption) return sense::kCommandSequenceError;
  // Hashing can fail, so it comes before the first change to the state.
  auto hash = HashAuthKey(key, hashCost_);
  if (!hash) return hash.Error();
  state_.keyHash = std::move(*hash);
  state_.retryLimit = static_cast<uint8_t>(retryLimit);
  state_.failedAttempts = 0;
  state_.expired = false;
  // A pending key does not block set-up, so it can still be replaced until Authenticate unlocks
  // the drive or Reconnect locks it.
  state_.lockState = LockState::kKeyPending;
  MarkAccessed();
  return std::nullopt;
}

MaybeError VirtualDrive::ChangeAuthKey(AuthKeyBytes newKey, AuthKeyBytes currentKey, uint32_t retryLimit) {
  if (!IsValidRetryLimit(retryLimit)) return sense::kInvalidFieldInCdb;
  if (state_.lockState == LockState::kLost) return sense::kSecurityError;
  if (!state_.HasKey()) return sense::kCommandSequenceError;
  if (state_.lockState != LockState::kUnlocked) return sense::kAuthenticationFailed;
  // Being unlocked is not enough: the current key is checked again, and wrong ones count towards
  // losing it even here.
  if (auto error = CheckKeyCountingFailures(currentKey)) return error;
  auto hash = HashAuthKey(newKey, hashCost_);
  if (!hash) return hash.Error();
  state_.keyHash = std::move(*hash);
  state_.retryLimit = static_cast<uint8_t>(retryLimit);
  MarkAccessed();
  return std::nullopt;
}

// A wrong key leaves lastAccess alone, so failed attempts cannot put off the automatic erasure. On
// an unlocked drive it is counted too, but the drive stays unlocked unless the limit is passed.
MaybeError VirtualDrive::Authenticate(AuthKeyBytes key) {
  if (state_.lockState == LockState::kLost) return sense::kSecurityError;
  if (!state_.HasKey()) return sense::kCommandSequenceError;
  if (state_.lockState == LockState::kLevel2Locked) return sense::kAccessNotAuthorized;
  if (auto error = CheckKeyCountingFailures(key)) return error;
  state_.lockState = LockState::kUnlocked;
  MarkAccessed();
  return std::nullopt;
}

MaybeError VirtualDrive::Logout() {
  if (state_.lockState == LockState::kUnlocked) state_.lockState = LockState::kLevel2Locked;
  return std::nullopt;
}

MaybeError VirtualDrive::SetErasePeriod(uint32_t seconds) {
  if (auto error = RequirePeriodsWritable()) return error;
  state_.erasePeriodSeconds = seconds;
  // Restarts the idle count, so that a short new period is not already over because of earlier
  // idle time.
  MarkAccessed();
  return std::nullopt;
}

MaybeError VirtualDrive::SetIdleLockPeriod(uint32_t seconds) {
  if (auto error = RequirePeriodsWritable()) return error;
  state_.idleLockPeriodSeconds = seconds;
  MarkAccessed();
  return std::nullopt;
}

// Acts like a power cycle: an unlocked or pending key ends up locked, while a lost key stays lost.
MaybeError VirtualDrive::Reconnect() {
  if (state_.lockState == LockState::kLost) return std::nullopt;
  state_.lockState = state_.HasKey() ? LockedState() : LockState::kUnsecured;
  return std::nullopt;
}

void VirtualDrive::ForceLockState(LockState lockState) {
  state_.lockState = lockState;
  if (state_.lockState == LockState::kLost) state_.keyHash.clear();
}

void VirtualDrive::ScriptFailure(Operation operation, uint32_t times, const DriveError& error,
                                 uint32_t after) {
  auto& scripts = state_.scriptedFailures;
  // Keeps at most one script per operation, which the lookup in TakeScriptedFailure relies on.
  // Zero times is never stored, so the countdown there cannot wrap.
  std::erase_if(scripts, [operation](const ScriptedFailure& s) { return s.operation == operation; });
  if (times != 0) scripts.push_back(ScriptedFailure{operation, times, error, after});
}

// The lost state is not counted as locked, so callers that must refuse it test for it themselves.
bool VirtualDrive::IsLocked() const {
  switch (state_.lockState) {
    case LockState::kLevel2Locked:
    case LockState::kLocked:
    case LockState::kOtherLocked6:
    case LockState::kOtherLocked7:
      return true;
    default:
      return false;
  }
}

LockState VirtualDrive::LockedState() const {
  return state_.level2PasswordSet ? LockState::kLevel2Locked : LockState::kLocked;
}

// Layout, encryption and key set-up: only while no key is in force.
MaybeError VirtualDrive::RequireSetUpAllowed() const {
  if (IsLocked()) return sense::kAccessNotAuthorized;
  if (state_.lockState == LockState::kUnlocked || state_.lockState == LockState::kLost) {
    return sense::kSecurityError;
  }
  return std::nullopt;
}

// Unlike set-up, this lets an unlocked drive through.
MaybeError VirtualDrive::RequirePeriodsWritable() const {
  if (IsLocked()) return sense::kAccessNotAuthorized;
  if (state_.lockState == LockState::kLost) return sense::kSecurityError;
  return std::nullopt;
}

// Every wrong level-1 key counts; one more than the limit loses the key.
MaybeError VirtualDrive::CheckKeyCountingFailures(AuthKeyBytes key) {
  const auto matches = CheckAuthKey(state_.keyHash, key);
  if (!matches) return matches.Error();
  if (*matches) {
    state_.failedAttempts = 0;
    return std::nullopt;
  }
  if (state_.failedAttempts < std::numeric_limits<uint32_t>::max()) ++state_.failedAttempts;
  if (state_.failedAttempts > state_.retryLimit) {
    LoseKey();
    return sense::kSecurityError;
  }
  return sense::kAuthenticationFailed;
}

// Leaves `expired` alone, so the time status can tell an expiry from a loss through wrong keys.
void VirtualDrive::LoseKey() {
  state_.keyHash.clear();
  state_.lockState = LockState::kLost;
}

}  // namespace orsel::vdrive
