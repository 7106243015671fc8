/*
 * Turns each library call on the link's handle into a value or an error record. Reads pass a local
 * record to the library and hand it to Filled; commands go through Answered, which uses the same
 * success test with an empty payload. Two calls stay outside this path: the quiet time read and
 * the reconnect, neither of which fetches error details.
 */
#include "device/device_link.h"

#include <span>

#include "device/device_error.h"

namespace orsel {

// The arguments the programs always pass are written here alone; what they
// select is the library's matter.

template <class Record>
Result<Record> DeviceLink::Filled(int32_t result, const Record& record) const {
  // The library reports failure as 0, and the error record is fetched at once, before the caller
  // can make another call on the handle.
  if (result == 0) return Result<Record>::Failure(ReadErrorInfo());
  return record;
}

Outcome DeviceLink::Answered(int32_t result) const {
  return Filled(result, Done{});
}

Result<DeviceStatus> DeviceLink::ReadDeviceStatus() const {
  DeviceStatus status;
  // The record goes to Filled by reference, so it is copied only after the call has filled it,
  // whatever order the arguments are evaluated in.
  return Filled(ORSEL_GetDeviceStatus(handle_, status.data(), DeviceStatus::kSize), status);
}

Result<AreaTable> DeviceLink::ReadAreaTable() const {
  AreaTable table;
  return Filled(ORSEL_GetAreaInfos(handle_, table.data(), AreaTable::kSize), table);
}

Result<TimeStatus> DeviceLink::ReadTimeStatus() const {
  TimeStatus status;
  return Filled(ORSEL_GetTimeStatus(handle_, status.data(), TimeStatus::kSize, 0), status);
}

std::optional<TimeStatus> DeviceLink::ReadTimeStatusQuietly() const {
  TimeStatus status;
  // A failure here yields only an empty result, with the error record left unread.
  if (ORSEL_GetTimeStatus(handle_, status.data(), TimeStatus::kSize, 0) == 0) return std::nullopt;
  return status;
}

Outcome DeviceLink::SetCurrentTime(const ClockRecord& clock) const {
  return Answered(ORSEL_SetCurrentTime(handle_, clock.data(), ClockRecord::kSize));
}

Outcome DeviceLink::SetAreaInfos(const AreaTable& table) const {
  // The span points into the caller's table, and its size follows the entry count: two planned
  // entries send 40 bytes.
  const std::span<const uint8_t> entries = table.PlannedEntriesBytes();
  return Answered(ORSEL_SetAreaInfos(handle_, entries.data(), static_cast<uint32_t>(entries.size()), 0));
}

Outcome DeviceLink::ResetAreaInfos() const {
  return Answered(ORSEL_ResetAreaInfos(handle_, 1, 0));
}

Outcome DeviceLink::SetEncryptionInfo() const {
  return Answered(ORSEL_SetEncryptionInfo(handle_, 0, 1, 0));
}

Outcome DeviceLink::ClearEncryptionInfo() const {
  return Answered(ORSEL_ClearEncryptionInfo(handle_, 1, 0));
}

Outcome DeviceLink::SetAuthInfoL1(const AuthKey& key, uint8_t retryLimit) const {
  return Answered(ORSEL_SetAuthInfo_L1(handle_, key.data(), 1, 0, retryLimit, 0, 0, 0));
}

Outcome DeviceLink::ChangeAuthInfoL1(const AuthKey& newKey, const AuthKey& currentKey,
                                     uint8_t retryLimit) const {
  // The new key goes before the current one; both have the same type, so the compiler would not
  // notice a swap.
  return Answered(
      ORSEL_ChangeAuthInfo_L1(handle_, newKey.data(), currentKey.data(), 1, 0, retryLimit, 0, 0, 0));
}

Outcome DeviceLink::Authenticate(const AuthKey& key) const {
  return Answered(ORSEL_Authenticate(handle_, 0, key.data()));
}

Outcome DeviceLink::Logout() const {
  return Answered(ORSEL_Logout(handle_));
}

Outcome DeviceLink::SetErasePeriod(uint32_t seconds) const {
  return Answered(ORSEL_SetErasePeriod(handle_, seconds));
}

Outcome DeviceLink::SetIdleLockPeriod(uint32_t seconds) const {
  return Answered(ORSEL_SetIdleLockPeriod(handle_, seconds));
}

void DeviceLink::ReconnectDevice() const {
  // The call's result is dropped, so callers learn nothing here about whether it worked.
  ORSEL_ReconnectDevice(handle_);
}

ErrorInfo DeviceLink::ReadErrorInfo() const {
  // The qualified name reaches the free function, which this method's own name would otherwise
  // hide.
  return orsel::ReadErrorInfo(handle_);
}

}  // namespace orsel
