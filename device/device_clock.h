// The drive clock (UTC) as the text of the clock controls, in local time.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "device/time_status.h"
#include "text/translation.h"

namespace orsel {

// The clock text of a drive that reports its clock invalid; Settings also
// warns with it at start-up.
inline constexpr orsel::SourceText kClockInvalidText = TR_NOOP("時刻が不正です。");

enum class ClockFailure {
  // A clock field outside its calendar range; the first one checked wins.
  kYearOutOfRange,  // before 1900
  kMonthOutOfRange,
  kDayOutOfRange,
  kHourOutOfRange,
  kMinuteOutOfRange,
  kSecondOutOfRange,
  // A valid calendar time outside 1970-01-01 00:00:00 to 3000-12-31 23:59:59 UTC.
  kTimeOutOfRange,
};

bool IsFieldOutOfRange(ClockFailure failure);

struct DeviceClockText {
  std::string text;                     // UTF-8; meaningful only without failure
  std::optional<ClockFailure> failure;  // the clock could not be converted
};

// "時刻が不正です。" for a drive that reports its clock invalid, else the drive's
// UTC clock moved by the offset the local zone has at `now` (so a drive time
// across a daylight-saving change shows with today's offset). The drive's
// fields are first taken as local time: that instant, and `now` taken the
// same way, must lie within the supported range. When the shifted instant
// itself lies past it (a drive clock at the very end of the year 3000 in a
// zone east of UTC), the shifted time is still shown, as long as the C
// library can break it down.
DeviceClockText FormatDeviceClock(const TimeStatus& status, std::time_t now);

// A short UTF-8 text for the conversion failure box, in the words of the
// underlying error: an unspecified error for a field, an invalid parameter
// for a time outside the range.
std::string ClockFailureText(ClockFailure failure);

}  // namespace orsel
