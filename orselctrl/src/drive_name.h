// The names in a drive folder: NAME.vdrive for each drive, and the hidden
// temporary copies .NAME.vdrive.XXXXXX that a write makes on its way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orsel::vdrive {

inline constexpr std::string_view kDriveFileSuffix = ".vdrive";

// A plain file name: 1-64 of A-Z a-z 0-9 . _ -, not starting with a dot.
bool IsValidDriveName(std::string_view name);

std::string DriveFileName(std::string_view name);
// The drive's name, for a file name that is a drive's.
std::optional<std::string> DriveNameOfFile(std::string_view fileName);

// A fresh temporary name for a write of `fileName`; `random` picks each of
// its last six characters from 62.
std::string TemporaryFileName(std::string_view fileName, uint32_t (*random)(uint32_t upperBound));
bool IsTemporaryFileName(std::string_view fileName);

}  // namespace orsel::vdrive
