// What Settings does with the drive's lock state: its start-up gate, and
// the states in which it resets the areas of a drive with a protected area.
#pragma once

#include <optional>

#include "device/device_status.h"
#include "text/translation.h"

namespace settings {

inline constexpr orsel::SourceText kNotUnlockedText = TR_NOOP("Orselがアンロック状態ではありません。");

struct StartUpGate {
  std::optional<orsel::SourceText> message{};  // untranslated
  bool closes = false;                         // the dialog ends after the message
};

// A drive waiting for a password is refused; a lost drive is warned about
// and opens all the same; every other state opens without a word.
StartUpGate LockStateGate(orsel::LockState lockState);

bool ResetAllowed(orsel::LockState lockState);

}  // namespace settings
