#include "settings/rules/clock_setting.h"

#include <optional>

#include "device/clock_record.h"

namespace settings {

orsel::SequenceOutcome SetDriveClock(const orsel::DeviceLink& device, std::time_t now, bool clockInvalid) {
  const std::optional<orsel::ClockRecord> record = orsel::ClockRecord::FromTime(now);
  if (!record) return orsel::Refused(std::nullopt, false);
  if (const orsel::Outcome set = device.SetCurrentTime(*record); !set)
    return orsel::Failed(orsel::Operation::kSetCurrentTime, set.Error(), false);
  if (!clockInvalid) return orsel::Completed(false);
  return orsel::Completed(true, orsel::Notice{orsel::Tr(kClockSetText), orsel::NoticeKind::kWarning});
}

}  // namespace settings
