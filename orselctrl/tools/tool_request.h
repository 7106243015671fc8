// What one run of orsel-vdrive is asked to do, read from its command line
// with every value checked before anything touches a drive.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "drive_state.h"
#include "lock_state.h"
#include "operation.h"
#include "result.h"
#include "sense.h"

namespace orsel::vdrive {

enum class ToolCommand { kHelp, kCreate, kList, kShow, kSet, kFail, kRemove };

struct SetRequest {
  std::optional<LockState> lockState;
  std::optional<bool> level2;
  std::optional<bool> clockInvalid;
  std::optional<uint32_t> elapsed;
  bool operator==(const SetRequest&) const = default;
};

struct FailRequest {
  Operation operation = Operation::kGetDeviceStatus;
  uint32_t times = 1;  // 0 cancels
  uint32_t after = 0;
  DriveError error;
  bool operator==(const FailRequest&) const = default;
};

struct ToolRequest {
  ToolCommand command = ToolCommand::kHelp;
  std::string name;  // a valid drive name for the commands on one drive
  uint64_t sectors = kDefaultTotalSectors;
  bool clockValid = false;
  bool json = false;
  SetRequest set;
  FailRequest fail;
  bool operator==(const ToolRequest&) const = default;
};

struct UsageError {
  std::string message;
};

// `fail` is known only to a test build; an installed tool answers that it is
// a test-build feature.
Result<ToolRequest, UsageError> ParseToolRequest(std::span<const std::string> args, bool testBuild);

}  // namespace orsel::vdrive
