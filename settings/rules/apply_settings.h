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
#include "device/translation.h"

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
// The first failure stops it, the dialog staying open; run again, it starts
// over from the areas. Done closes.
orsel::SequenceOutcome ApplyInitialSetup(const orsel::DeviceLink& device, const InitialSetup& setup);

struct PasswordChange {
  const orsel::SecretText& currentPassword;
  const orsel::SecretText& newPassword;
  uint8_t retryLimit;
};

// Only an unlocked drive is changed. The password first, when one is given;
// a refused current password keeps the dialog open for its correction. Then
// the erase period, unless there is none to write (`erasePeriodSeconds`
// empty: the drive keeps its own). A failed password change stays open too;
// a refusal, a failed status read or period write and success close.
orsel::SequenceOutcome ApplyChanges(const orsel::DeviceLink& device,
                                    const std::optional<PasswordChange>& passwordChange,
                                    std::optional<uint32_t> erasePeriodSeconds);

}  // namespace settings
