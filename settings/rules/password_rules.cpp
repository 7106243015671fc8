/*
 * Checks password dialog input and converts the retry limit between text and number. Zero stands
 * for no limit chosen: RetryLimitText shows it as empty, and IsRetryLimitAccepted refuses it,
 * which blocks OK in both dialogs.
 */
#include "settings/rules/password_rules.h"

#include "settings/rules/text_to_integer.h"

namespace settings {

uint8_t ParseRetryLimit(std::u16string_view text) {
  // Going through uint32_t keeps the low bits of a negative number; "256" becomes 0 and is
  // refused.
  return static_cast<uint8_t>(static_cast<uint32_t>(TextToInteger(text)) & 0xFFu);
}

std::u16string RetryLimitText(uint8_t retryLimit) {
  if (retryLimit == 0) return {};
  std::string digits = std::to_string(retryLimit);
  return std::u16string(digits.begin(), digits.end());
}

bool IsRetryLimitAccepted(uint8_t retryLimit) {
  return retryLimit >= kMinRetryLimit && retryLimit <= kMaxRetryLimit;
}

bool CanSetPassword(std::u16string_view password, std::u16string_view confirmPassword, uint8_t retryLimit) {
  return !password.empty() && password == confirmPassword && IsRetryLimitAccepted(retryLimit);
}

bool CanChangePassword(std::u16string_view currentPassword, std::u16string_view newPassword,
                       std::u16string_view confirmPassword, uint8_t retryLimit) {
  return !currentPassword.empty() && !newPassword.empty() && newPassword == confirmPassword &&
         IsRetryLimitAccepted(retryLimit);
}

}  // namespace settings
