/*
 * Builds what a drive's notification shows and the command its action starts, from the arguments
 * alone and with no state kept.
 */
#include "notifier/drive_notice.h"

#include <utility>

namespace notifier {

std::string FillReminderText(std::string_view text, uint32_t drive, std::string_view left,
                             std::string_view when) {
  std::string filled;
  while (!text.empty()) {
    // Text put in is not scanned again: a "{when}" inside `left` stays as it is.
    if (text.starts_with("{drive}")) {
      filled += std::to_string(drive);
      text.remove_prefix(7);
    } else if (text.starts_with("{left}")) {
      filled += left;
      text.remove_prefix(6);
    } else if (text.starts_with("{when}")) {
      filled += when;
      text.remove_prefix(6);
    } else {
      filled += text.front();
      text.remove_prefix(1);
    }
  }
  return filled;
}

DesktopNotification DriveNotification(std::string summary, std::string body, Urgency urgency,
                                      std::string actionLabel) {
  // Tested before `actionLabel` is moved from below; without a label the key is empty too.
  const bool withAction = !actionLabel.empty();
  return {.appName = "orsel",
          .icon = "orsel-auth",
          .desktopEntry = "orsel-auth",
          .summary = std::move(summary),
          .body = std::move(body),
          .urgency = static_cast<uint8_t>(urgency),
          .actionKey = withAction ? "unlock" : "",
          .actionLabel = std::move(actionLabel)};
}

std::vector<std::string> AuthCommandForIndex(uint32_t index, uint32_t attached) {
  // With 0 or 1 attached the number is left out; index 1 of 2 gives "--drive 1".
  if (attached < 2) return {"orsel-auth"};
  return {"orsel-auth", "--drive", std::to_string(index)};
}

}  // namespace notifier
