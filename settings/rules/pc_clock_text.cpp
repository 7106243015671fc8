/*
 * Formats a time as local date and time, using localtime_r so that no static buffer is shared.
 */
#include "settings/rules/pc_clock_text.h"

namespace settings {

std::string PcClockText(std::time_t now) {
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {};
  char text[128];
  const std::size_t length = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return std::string(text, length);
}

}  // namespace settings
