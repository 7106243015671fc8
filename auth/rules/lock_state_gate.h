// Which drives Auth refuses at start-up, by their lock state.
#pragma once

#include "device/device_status.h"

namespace auth {

// The message (UTF-8) that refuses a drive in this lock state, or nullptr
// when the drive waits for its level-1 password (3, 6 and 7).
// In the source language: the front end translates it where it shows it.
const char* LockStateRefusal(orsel::LockState lockState);

}  // namespace auth
