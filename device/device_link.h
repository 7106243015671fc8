// The device-control library as both programs call it: one method per
// operation, with the arguments the programs always pass filled in here, and
// every failure answered with the error record the library gives for it.
// Errors stay values here; the dialogs turn them into messages.
#pragma once

#include <cstdint>
#include <optional>

#include "base/result.h"
#include "device/area_table.h"
#include "device/auth_key.h"
#include "device/clock_record.h"
#include "device/device_status.h"
#include "device/error_info.h"
#include "device/time_status.h"
#include "orselctrl.h"

namespace orsel {

// An operation's answer: the record it filled, or the error record of its
// failure, read from the library at once, before any other call.
template <class Value, class E = ErrorInfo>
class Result;

using Outcome = Result<Done>;

class DeviceLink {
 public:
  explicit DeviceLink(ORSEL_HANDLE handle) : handle_(handle) {}

  ORSEL_HANDLE Handle() const { return handle_; }

  Result<DeviceStatus> ReadDeviceStatus() const;
  Result<AreaTable> ReadAreaTable() const;
  Result<TimeStatus> ReadTimeStatus() const;
  // For reads whose failure is passed over without a report (the clock's
  // once-a-second refresh): no error record is read.
  std::optional<TimeStatus> ReadTimeStatusQuietly() const;

  Outcome SetCurrentTime(const ClockRecord& clock) const;
  // Sends the entries of the table as its entry count announces them.
  Outcome SetAreaInfos(const AreaTable& table) const;
  Outcome ResetAreaInfos() const;
  Outcome SetEncryptionInfo() const;
  Outcome ClearEncryptionInfo() const;
  // The level-1 password's key and failure limit.
  Outcome SetAuthInfoL1(const AuthKey& key, uint8_t retryLimit) const;
  Outcome ChangeAuthInfoL1(const AuthKey& newKey, const AuthKey& currentKey, uint8_t retryLimit) const;
  Outcome Authenticate(const AuthKey& key) const;
  Outcome Logout() const;
  Outcome SetErasePeriod(uint32_t seconds) const;
  Outcome SetIdleLockPeriod(uint32_t seconds) const;
  // Nothing looks at its result: the drive comes back whatever it answers.
  void ReconnectDevice() const;

  // The record of the most recent failed operation, read afresh: it
  // describes that failure also when read a second time.
  ErrorInfo ReadErrorInfo() const;

 private:
  template <class Record>
  Result<Record> Filled(int32_t result, const Record& record) const;
  Outcome Answered(int32_t result) const;

  ORSEL_HANDLE handle_;
};

}  // namespace orsel
