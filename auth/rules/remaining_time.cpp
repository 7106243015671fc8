#include "auth/rules/remaining_time.h"

#include <cstdint>
#include <cstdio>

#include "text/translation.h"

namespace auth {

namespace {
constexpr uint32_t kSecondsPerDay = 86400;
constexpr uint32_t kSecondsPerHour = 3600;
constexpr uint32_t kSecondsPerMinute = 60;

// The format comes from the catalogue, so its length is not ours to bound.
std::string Piece(const std::string& format, uint32_t value) {
  const int length = std::snprintf(nullptr, 0, format.c_str(), static_cast<int>(value));
  if (length < 0) return format;
  std::string text(static_cast<std::size_t>(length), '\0');
  if (std::snprintf(text.data(), text.size() + 1, format.c_str(), static_cast<int>(value)) != length)
    return format;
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
