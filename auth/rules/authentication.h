// Authenticating the entered password, free of any window.
#pragma once

#include <chrono>

#include "device/device_link.h"
#include "device/secret_text.h"
#include "device/sequence_outcome.h"
#include "device/translation.h"

namespace auth {

inline constexpr orsel::SourceText kAuthenticatedText = TR_NOOP("認証に成功しました。");
inline constexpr orsel::SourceText kWrongPasswordText = TR_NOOP("認証に失敗しました。");
// Holds the next attempt back after a wrong password.
inline constexpr std::chrono::milliseconds kWrongPasswordPause{1000};

// The password's key goes to the drive. Accepted: closes. A wrong password
// (either sense key) keeps the dialog open, the next attempt held back once
// the notice is gone. Any other failure closes after a fresh status read
// tells a lost drive from a device error, whose text shows the error record
// read after that status read.
orsel::SequenceOutcome Authenticate(const orsel::DeviceLink& device, const orsel::SecretText& password);

}  // namespace auth
