// What the password dialogs accept, free of any window: the failure limit as
// its edit holds it, and when each dialog's OK may be pressed. Passwords are
// compared as the drive will see them, UTF-16 unit by unit, untrimmed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/translation.h"

namespace settings {

inline constexpr size_t kRetryLimitChars = 2;
inline constexpr uint8_t kMinRetryLimit = 1;
inline constexpr uint8_t kMaxRetryLimit = 99;

// A drive with a level-2 password keeps its level-1 password as it is.
inline constexpr orsel::SourceText kLevel2PasswordRefusalText =
    TR_NOOP("L2パスワードが設定されている為、このツールではパスワード変更できません。");

// The limit edit's text read as an integer, low 8 bits kept: "-1" is 255.
uint8_t ParseRetryLimit(std::u16string_view text);
// The limit edit's text for a chosen limit; empty while none is chosen (0).
std::u16string RetryLimitText(uint8_t retryLimit);

bool IsRetryLimitAccepted(uint8_t retryLimit);
bool CanSetPassword(std::u16string_view password, std::u16string_view confirmPassword, uint8_t retryLimit);
bool CanChangePassword(std::u16string_view currentPassword, std::u16string_view newPassword,
                       std::u16string_view confirmPassword, uint8_t retryLimit);

}  // namespace settings
