/*
 * Turns the drive's elapsed time and erase period into display text, through a clamped subtraction
 * and a split into days, hours and minutes.
 */
#include "auth/rules/remaining_time.h"

#include <cstdint>

#include "base/time_units.h"
#include "text/translation.h"

namespace auth {

uint32_t RemainingSeconds(const orsel::TimeStatus& status) {
  const uint32_t elapsed = status.ElapsedSeconds();
  const uint32_t period = status.ErasePeriodSeconds();
  // Both values are unsigned: without the test, 86401 elapsed of 86400 would wrap to 4294967295
  // instead of giving 0.
  return elapsed <= period ? period - elapsed : 0;
}

std::string FormatRemainingTime(const orsel::TimeStatus& status) {
  uint32_t remaining = RemainingSeconds(status);

  std::string text;
  // With 171000 seconds this takes 1 day and leaves 84600, then 23 hours and leaves 1800, which is
  // 30 minutes.
  if (const uint32_t days = remaining / orsel::kSecondsPerDay; days != 0) {
    text += orsel::TrCount(TR_PLURAL_NOOP("%d 日 ", "%d 日 "), days);
    remaining %= orsel::kSecondsPerDay;
  }
  if (const uint32_t hours = remaining / orsel::kSecondsPerHour; hours != 0) {
    text += orsel::TrCount(TR_PLURAL_NOOP("%d 時間 ", "%d 時間 "), hours);
    remaining %= orsel::kSecondsPerHour;
  }
  const uint32_t minutes = remaining / orsel::kSecondsPerMinute;
  text += orsel::TrCount(TR_PLURAL_NOOP("%d 分", "%d 分"), minutes);
  return text;
}

std::optional<std::string> RemainingTimeText(const orsel::TimeStatus& status) {
  // Comes before the expiry test, so the expired flag has no effect while erasure is off.
  if (status.ErasePeriodSeconds() == 0) return std::nullopt;
  if (status.Expired()) return orsel::Tr("期限切れ");
  return FormatRemainingTime(status);
}

}  // namespace auth
