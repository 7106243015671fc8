/*
 * Sends a given time to the drive and decides whether the dialog then closes. The notice links the
 * two steps: SetDriveClock attaches one only after setting a clock seen as invalid, and
 * ClosingAfterClockSetting takes its presence, on a finished sequence, as the signal to close.
 */
#include "settings/rules/clock_setting.h"

#include <optional>

#include "device/clock_record.h"

namespace settings {

orsel::SequenceOutcome SetDriveClock(const orsel::DeviceLink& device, std::time_t now, bool clockInvalid) {
  const std::optional<orsel::ClockRecord> record = orsel::ClockRecord::FromTime(now);
  if (!record) return orsel::Refused(std::nullopt);
  if (const orsel::Outcome set = device.SetCurrentTime(*record); !set)
    return orsel::Failed(orsel::Operation::kSetCurrentTime, set.Error());
  // Completing without a notice is what keeps the dialog open.
  if (!clockInvalid) return orsel::Completed();
  return orsel::Completed(orsel::Notice{orsel::Tr(kClockSetText), orsel::NoticeKind::kWarning});
}

drive_ui::Closing ClosingAfterClockSetting(const orsel::SequenceOutcome& outcome) {
  // Only a repaired clock is announced, and that ends the dialog.
  return outcome.ending == orsel::Ending::kDone && outcome.notice ? drive_ui::Closing::kCloses
                                                                  : drive_ui::Closing::kStaysOpen;
}

}  // namespace settings
