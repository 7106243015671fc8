#include "device/device_clock.h"

#include <cstdio>

namespace orsel {
namespace {

// 3000-12-31 23:59:59 UTC: the end of the range the programs support. glibc
// converts far beyond it, so the limit is ours to enforce.
constexpr std::time_t kLatestInstant = 32535215999;

struct CalendarFields {
  int year;   // full year
  int month;  // 1-12
  int day;
  int hour;
  int minute;
  int second;
};

CalendarFields FieldsOf(const TimeStatus& status) {
  return {status.Year(), status.Month(), status.Day(), status.Hour(), status.Minute(), status.Second()};
}

CalendarFields FieldsOf(const std::tm& tm) {
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<ClockFailure> CheckFields(const CalendarFields& f) {
  if (f.year < 1900) return ClockFailure::kYearOutOfRange;
  if (f.month < 1 || f.month > 12) return ClockFailure::kMonthOutOfRange;
  if (f.day < 1 || f.day > 31) return ClockFailure::kDayOutOfRange;
  if (f.hour < 0 || f.hour > 23) return ClockFailure::kHourOutOfRange;
  if (f.minute < 0 || f.minute > 59) return ClockFailure::kMinuteOutOfRange;
  if (f.second < 0 || f.second > 59) return ClockFailure::kSecondOutOfRange;
  return std::nullopt;
}

// The fields read as local time, daylight saving decided by the zone's rules;
// a day past the end of its month rolls over into the next.
std::optional<ClockFailure> LocalFieldsToInstant(const CalendarFields& f, std::time_t* instant) {
  if (auto failure = CheckFields(f)) return failure;
  std::tm local{};
  local.tm_year = f.year - 1900;
  local.tm_mon = f.month - 1;
  local.tm_mday = f.day;
  local.tm_hour = f.hour;
  local.tm_min = f.minute;
  local.tm_sec = f.second;
  local.tm_isdst = -1;
  *instant = std::mktime(&local);
  // mktime's error value -1 lies before the range as well.
  if (*instant < 0 || *instant > kLatestInstant) return ClockFailure::kTimeOutOfRange;
  return std::nullopt;
}

// The zone's distance from UTC in force at `now`, found the same way the
// drive clock is converted so the two cancel out exactly.
std::optional<ClockFailure> LocalOffsetAt(std::time_t now, std::time_t* offset) {
  std::tm utc{};
  if (gmtime_r(&now, &utc) == nullptr) return ClockFailure::kTimeOutOfRange;
  std::time_t nowAsLocal = 0;
  if (auto failure = LocalFieldsToInstant(FieldsOf(utc), &nowAsLocal)) return failure;
  *offset = now - nowAsLocal;
  return std::nullopt;
}

DeviceClockText Failed(ClockFailure failure) {
  return {std::string(), failure};
}

}  // namespace

bool IsFieldOutOfRange(ClockFailure failure) {
  return failure != ClockFailure::kTimeOutOfRange;
}

DeviceClockText FormatDeviceClock(const TimeStatus& status, std::time_t now) {
  if (status.ClockInvalid()) return {Tr(kClockInvalidText), std::nullopt};

  std::time_t deviceInstant = 0;
  if (auto failure = LocalFieldsToInstant(FieldsOf(status), &deviceInstant)) return Failed(*failure);
  std::time_t offset = 0;
  if (auto failure = LocalOffsetAt(now, &offset)) return Failed(*failure);

  const std::time_t shown = deviceInstant + offset;
  std::tm local{};
  if (localtime_r(&shown, &local) == nullptr) return Failed(ClockFailure::kTimeOutOfRange);
  char text[64];
  // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text this format can give
  std::snprintf(text, sizeof text, "%04u/%02u/%02u %02u:%02u:%02u", unsigned(local.tm_year + 1900),
                unsigned(local.tm_mon + 1), unsigned(local.tm_mday), unsigned(local.tm_hour),
                unsigned(local.tm_min), unsigned(local.tm_sec));
  return {text, std::nullopt};
}

std::string ClockFailureText(ClockFailure failure) {
  const std::string prefix = Tr("時刻の変換に失敗しました。");
  switch (failure) {
    case ClockFailure::kYearOutOfRange:
      return prefix + Tr("(不明なエラー: 年が範囲外です)");
    case ClockFailure::kMonthOutOfRange:
      return prefix + Tr("(不明なエラー: 月が範囲外です)");
    case ClockFailure::kDayOutOfRange:
      return prefix + Tr("(不明なエラー: 日が範囲外です)");
    case ClockFailure::kHourOutOfRange:
      return prefix + Tr("(不明なエラー: 時が範囲外です)");
    case ClockFailure::kMinuteOutOfRange:
      return prefix + Tr("(不明なエラー: 分が範囲外です)");
    case ClockFailure::kSecondOutOfRange:
      return prefix + Tr("(不明なエラー: 秒が範囲外です)");
    case ClockFailure::kTimeOutOfRange:
      break;
  }
  return prefix + Tr("(無効なパラメーター: 1970年から3000年までの範囲外です)");
}

}  // namespace orsel
