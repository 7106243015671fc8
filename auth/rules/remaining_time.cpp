#include "auth/rules/remaining_time.h"

#include <cstdint>
#include <cstdio>

#include "device/translation.h"

namespace auth {

namespace {
constexpr uint32_t kSecondsPerDay = 86400;
constexpr uint32_t kSecondsPerHour = 3600;
constexpr uint32_t kSecondsPerMinute = 60;

std::string Piece(const std::string& format, uint32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format.c_str(), static_cast<int>(value));
  return text;
}
}  // namespace

uint32_t RemainingSeconds(const orsel::TimeStatus& status) {
  const uint32_t elapsed = status.ElapsedSeconds();
  const uint32_t period = status.ErasePeriodSeconds();
  return elapsed <= period ? period - elapsed : 0;
}

std::string FormatRemainingTime(const orsel::TimeStatus& status) {
  uint32_t remaining = RemainingSeconds(status);

  std::string text;
  if (const uint32_t days = remaining / kSecondsPerDay; days != 0) {
    text += Piece(orsel::TrPlural("%d 日 ", "%d 日 ", days), days);
    remaining %= kSecondsPerDay;
  }
  if (const uint32_t hours = remaining / kSecondsPerHour; hours != 0) {
    text += Piece(orsel::TrPlural("%d 時間 ", "%d 時間 ", hours), hours);
    remaining %= kSecondsPerHour;
  }
  const uint32_t minutes = remaining / kSecondsPerMinute;
  text += Piece(orsel::TrPlural("%d 分", "%d 分", minutes), minutes);
  return text;
}

std::optional<std::string> RemainingTimeText(const orsel::TimeStatus& status) {
  if (status.ErasePeriodSeconds() == 0) return std::nullopt;
  if (status.Expired()) return orsel::Tr("期限切れ");
  return FormatRemainingTime(status);
}

}  // namespace auth
