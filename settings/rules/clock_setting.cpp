#include "settings/rules/clock_setting.h"

#include <optional>

#include "device/clock_record.h"

namespace settings {

orsel::SequenceOutcome SetDriveClock(const orsel::DeviceLink& device, std::time_t now, bool clockInvalid) {
  const std::optional<orsel::ClockRecord> record = orsel::ClockRecord::FromTime(now);
  if (!record) return orsel::Refused(std::nullopt, orsel::Closing::kStaysOpen);
  if (const orsel::Outcome set = device.SetCurrentTime(*record); !set)
    return orsel::Failed(orsel::Operation::kSetCurrentTime, set.Error(), orsel::Closing::kStaysOpen);
  if (!clockInvalid) return orsel::Completed(orsel::Closing::kStaysOpen);
  return orsel::Completed(orsel::Closing::kCloses,
                          orsel::Notice{orsel::Tr(kClockSetText), orsel::NoticeKind::kWarning});
}

}  // namespace settings
