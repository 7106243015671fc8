// OK of Settings, free of any window: the one sequence that configures an
// unconfigured drive, and the password and period change of a configured,
// unlocked one. Each answers how it ended; the front end shows the notice.
#pragma once

#include <cstdint>
#include <optional>

#include "device/area_table.h"
#include "device/device_link.h"
#include "device/secret_text.h"
#include "device/sequence_outcome.h"
#include "drive_ui/rules/closing.h"
#include "text/translation.h"

namespace settings {

inline constexpr orsel::SourceText kWrongCurrentPasswordText = TR_NOOP("現在のパスワードが間違っています。");

struct InitialSetup {
  const orsel::AreaTable& plannedTable;  // its entries as its entry count announces them
  const orsel::SecretText& password;
  uint8_t retryLimit;
  uint32_t erasePeriodSeconds;  // 0: automatic erasure off
};

// Areas, encryption, the password's key with its failure limit, the erase
// period, no idle lock, then a reconnection whose answer nothing looks at.
// The first failure stops it; run again, it starts over from the areas.
orsel::SequenceOutcome ApplyInitialSetup(const orsel::DeviceLink& device, const InitialSetup& setup);
// Done closes the dialog; a failure leaves it open for another try.
drive_ui::Closing ClosingAfterInitialSetup(const orsel::SequenceOutcome& outcome);

struct PasswordChange {
  const orsel::SecretText& currentPassword;
  const orsel::SecretText& newPassword;
  uint8_t retryLimit;
};

// Only an unlocked drive is changed. The password first, when one is given;
// then the erase period, unless there is none to write (`erasePeriodSeconds`
// empty: the drive keeps its own).
orsel::SequenceOutcome ApplyChanges(const orsel::DeviceLink& device,
                                    const std::optional<PasswordChange>& passwordChange,
                                    std::optional<uint32_t> erasePeriodSeconds);
// A refused current password or a failed password change keeps the dialog
// open for its correction; every other ending closes it (a drive that is not
// unlocked, a failed status read or period write, success).
drive_ui::Closing ClosingAfterChanges(const orsel::SequenceOutcome& outcome);

}  // namespace settings
