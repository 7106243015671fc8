// The text of the time left before the drive erases its key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/time_status.h"

namespace auth {

// Seconds left before the key is erased: none once more time has elapsed
// than the period allows.
uint32_t RemainingSeconds(const orsel::TimeStatus& status);

// Days and hours only when not zero, minutes always, seconds dropped (UTF-8):
// "1 日 1 時間 1 分", "1 日 0 分", "0 分". Once more time has elapsed than
// the period allows, nothing is left: "0 分".
std::string FormatRemainingTime(const orsel::TimeStatus& status);

// What the remaining-time text shows for a record: nothing to write while
// automatic erasure is off (the text keeps what it had), "期限切れ" once the
// period has run out, else the time left.
std::optional<std::string> RemainingTimeText(const orsel::TimeStatus& status);

}  // namespace auth
