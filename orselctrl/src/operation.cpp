/*
 * Translates drive operations between enum value, name and stored number. Every lookup scans the
 * same table, and the list of all operations is copied from it. An operation left out of the table
 * would therefore have no name, could not be parsed or read back from its number, and would not be
 * listed.
 */
#include "operation.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace orsel::vdrive {
namespace {

struct NamedOperation {
  Operation operation;
  std::string_view name;
};

constexpr std::array<NamedOperation, 16> kOperations = {{
    {Operation::kGetDeviceHandle, "GetDeviceHandle"},
    {Operation::kGetDeviceStatus, "GetDeviceStatus"},
    {Operation::kGetAreaInfos, "GetAreaInfos"},
    {Operation::kGetTimeStatus, "GetTimeStatus"},
    {Operation::kSetCurrentTime, "SetCurrentTime"},
    {Operation::kSetAreaInfos, "SetAreaInfos"},
    {Operation::kResetAreaInfos, "ResetAreaInfos"},
    {Operation::kSetEncryptionInfo, "SetEncryptionInfo"},
    {Operation::kClearEncryptionInfo, "ClearEncryptionInfo"},
    {Operation::kSetAuthInfoL1, "SetAuthInfo_L1"},
    {Operation::kChangeAuthInfoL1, "ChangeAuthInfo_L1"},
    {Operation::kAuthenticate, "Authenticate"},
    {Operation::kLogout, "Logout"},
    {Operation::kSetErasePeriod, "SetErasePeriod"},
    {Operation::kSetIdleLockPeriod, "SetIdleLockPeriod"},
    {Operation::kReconnectDevice, "ReconnectDevice"},
}};

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // Given both end iterators, std::equal also compares the lengths, so a mere prefix does not
  // match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // tolower is undefined for negative values other than EOF, which a plain char can hold, hence
    // the casts.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::string_view OperationName(Operation operation) {
  for (const auto& entry : kOperations) {
    if (entry.operation == operation) return entry.name;
  }
  return "unknown";
}

std::optional<Operation> ParseOperation(std::string_view name) {
  constexpr std::string_view kPrefix = "ORSEL_";
  // "orsel_logout" is cut to "logout" and matches "Logout". A bare "ORSEL_" is not longer than the
  // prefix, so it stays whole and matches nothing.
  if (name.size() > kPrefix.size() && EqualIgnoringCase(name.substr(0, kPrefix.size()), kPrefix)) {
    name.remove_prefix(kPrefix.size());
  }
  for (const auto& entry : kOperations) {
    if (EqualIgnoringCase(entry.name, name)) return entry.operation;
  }
  return std::nullopt;
}

std::optional<Operation> OperationFromCode(uint8_t code) {
  for (const auto& entry : kOperations) {
    // Searching instead of casting the number means that 0 or 17 gives an empty result, not an
    // Operation without a name.
    if (static_cast<uint8_t>(entry.operation) == code) return entry.operation;
  }
  return std::nullopt;
}

std::span<const Operation> AllOperations() {
  // Static storage keeps the returned span valid after the call.
  static constexpr auto kAll = [] {
    std::array<Operation, kOperations.size()> all{};
    for (std::size_t i = 0; i < kOperations.size(); ++i) all[i] = kOperations[i].operation;
    return all;
  }();
  return kAll;
}

}  // namespace orsel::vdrive
