// What a notification about a drive holds, whichever command shows it: the
// program it is about, its urgency, its texts with the drive filled in, and
// the orsel-auth its action starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notifier/desktop_notification.h"

namespace notifier {

// The freedesktop urgency levels.
enum class Urgency : uint8_t { kLow = 0, kNormal = 1, kCritical = 2 };

// "{drive}", "{left}" and "{when}" in a translated text filled in.
std::string FillReminderText(std::string_view text, uint32_t drive, std::string_view left,
                             std::string_view when);

// A notification about a drive, from orsel and about orsel-auth; with an
// action to unlock the drive when `actionLabel` is not empty.
DesktopNotification DriveNotification(std::string summary, std::string body, Urgency urgency,
                                      std::string actionLabel);

// The command line of orsel-auth for the drive numbered `index` of
// `attached` drives: its number whenever more than one is attached.
std::vector<std::string> AuthCommandForIndex(uint32_t index, uint32_t attached);

}  // namespace notifier
