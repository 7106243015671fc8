// The bytes of a drive file, version 2:
//
//   magic "ORSELVDR" (8) | version, big-endian 16 | 0 (2) | payload length, big-endian 32
//   payload | BLAKE2b-256 of everything before it (32)
//
// The payload holds the fields of DriveState, big-endian, in declaration order.
// Version 1 lacks `after` in the scripted failures; it is read as 0.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drive_state.h"
#include "result.h"

namespace orsel::vdrive {

inline constexpr uint16_t kDriveFileVersion = 2;

std::vector<uint8_t> EncodeDriveFile(const DriveState& state);

// EBADMSG for anything but an intact file of version 1 or 2.
Result<DriveState> DecodeDriveFile(std::span<const uint8_t> bytes);

}  // namespace orsel::vdrive
