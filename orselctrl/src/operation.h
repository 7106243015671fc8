// The drive operations by name, as scripted failures refer to them. The
// numbers are stored in drive files and never change.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orsel::vdrive {

enum class Operation : uint8_t {
  kGetDeviceHandle = 1,
  kGetDeviceStatus = 2,
  kGetAreaInfos = 3,
  kGetTimeStatus = 4,
  kSetCurrentTime = 5,
  kSetAreaInfos = 6,
  kResetAreaInfos = 7,
  kSetEncryptionInfo = 8,
  kClearEncryptionInfo = 9,
  kSetAuthInfoL1 = 10,
  kChangeAuthInfoL1 = 11,
  kAuthenticate = 12,
  kLogout = 13,
  kSetErasePeriod = 14,
  kSetIdleLockPeriod = 15,
  kReconnectDevice = 16,
};

// The library's name without the ORSEL_ prefix, e.g. "SetAuthInfo_L1".
std::string_view OperationName(Operation operation);

// Accepts the name with or without the ORSEL_ prefix, in any letter case.
std::optional<Operation> ParseOperation(std::string_view name);

std::optional<Operation> OperationFromCode(uint8_t code);

std::span<const Operation> AllOperations();

}  // namespace orsel::vdrive
