// Setting the drive's clock from the computer's, free of any window.
#pragma once

#include <ctime>

#include "device/device_link.h"
#include "device/sequence_outcome.h"
#include "drive_ui/rules/closing.h"
#include "text/translation.h"

namespace settings {

inline constexpr orsel::SourceText kClockSetText = TR_NOOP("時刻同期を行いました。");

// Sends `now` broken down in UTC. A drive whose clock a tick has seen
// invalid (`clockInvalid`) is told so; otherwise the next tick shows the new
// time. A computer clock the C library cannot break down sends nothing
// rather than a record of undefined fields.
orsel::SequenceOutcome SetDriveClock(const orsel::DeviceLink& device, std::time_t now, bool clockInvalid);
// The dialog closes once a repaired clock is announced, and stays open
// otherwise, failures included.
drive_ui::Closing ClosingAfterClockSetting(const orsel::SequenceOutcome& outcome);

}  // namespace settings
