// What `orsel-vdrive show` prints about a drive, as text or as JSON.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "drive_state.h"

namespace orsel::vdrive {

struct DriveReport {
  std::string name;
  std::filesystem::path path;
  const DriveState& state;
  int64_t now;                // for the elapsed time and the drive clock
  bool scriptedFailuresLive;  // test builds act on them; the installed library leaves them alone
};

std::string FormatReportText(const DriveReport& report);
std::string FormatReportJson(const DriveReport& report);

}  // namespace orsel::vdrive
