// Which drives Auth refuses at start-up, by their lock state.
#pragma once

#include <optional>

#include "device/device_status.h"
#include "text/translation.h"

namespace auth {

// The message that refuses a drive in this lock state, or none when the
// drive waits for its level-1 password (3, 6 and 7). The front end
// translates it where it shows it.
std::optional<orsel::SourceText> LockStateRefusal(orsel::LockState lockState);

}  // namespace auth
