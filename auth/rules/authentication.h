// Authenticating the entered password, free of any window.
#pragma once

#include <chrono>

#include "device/device_link.h"
#include "device/secret_text.h"
#include "device/sequence_outcome.h"
#include "drive_ui/rules/closing.h"
#include "text/translation.h"

namespace auth {

inline constexpr orsel::SourceText kAuthenticatedText = TR_NOOP("認証に成功しました。");
inline constexpr orsel::SourceText kWrongPasswordText = TR_NOOP("認証に失敗しました。");
// Holds the next attempt back after a wrong password.
inline constexpr std::chrono::milliseconds kWrongPasswordPause{1000};

// The password's key goes to the drive. A wrong password (either sense key)
// holds the next attempt back once the notice is gone. Any other failure
// reads the status afresh to tell a lost drive from a device error, whose
// text shows the error record read after that status read.
orsel::SequenceOutcome Authenticate(const orsel::DeviceLink& device, const orsel::SecretText& password);
// A wrong password keeps the dialog open for another try; every other ending
// closes it.
drive_ui::Closing ClosingAfterAuthentication(const orsel::SequenceOutcome& outcome);

}  // namespace auth
