/*
 * Makes and checks Argon2id hash strings through libsodium, and vets such a string by its text
 * alone. Making and checking both need SodiumReady to succeed first. IsAcceptableKeyHash computes
 * no hash: it consumes the string from the left, piece by piece, so its steps must stay in the
 * order of the format.
 */
#include "auth_key_hash.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>

#include "secret_bytes.h"
#include "sodium_ready.h"

namespace orsel::vdrive {
namespace {

// Reads the decimal number that `text` starts with, up to `delimiter`, and
// moves past both; false when it is not there or outside [min, max].
bool TakeNumber(std::string_view& text, char delimiter, uint64_t min, uint64_t max) {
  const auto end = text.find(delimiter);
  if (end == std::string_view::npos || end == 0) return false;
  uint64_t value = 0;
  const auto [last, ec] = std::from_chars(text.data(), text.data() + end, value);
  // from_chars stops at the first character that is not a digit, so `last` must have reached the
  // delimiter: "65x," is refused, as are a sign and a number too big for 64 bits.
  if (ec != std::errc() || last != text.data() + end || value < min || value > max) return false;
  text.remove_prefix(end + 1);
  return true;
}

bool TakePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Neither '=' nor '$' is accepted, so padding or an additional section makes the hash
// unacceptable.
bool IsBase64Part(std::string_view part) {
  return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
  });
}

}  // namespace

KeyHashCost InteractiveKeyHashCost() {
  return KeyHashCost{crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

Result<std::string> HashAuthKey(AuthKeyBytes key, KeyHashCost cost) {
  if (!SodiumReady()) return DriveError::Errno(ENOSYS);
  const SecretBytes<kAuthKeySize> copy(key);
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str(out.data(), copy.data(), copy.size(), cost.passes, cost.memoryBytes) != 0) {
    return DriveError::Errno(ENOMEM);
  }
  // The string ends at its NUL, so the unused rest of the array is left out.
  return std::string(out.data());
}

Result<bool> CheckAuthKey(const std::string& hash, AuthKeyBytes key) {
  if (!SodiumReady()) return DriveError::Errno(ENOSYS);
  if (hash.empty()) return false;
  const SecretBytes<kAuthKeySize> copy(key);
  // Cleared because the failure branch below reads errno, where a value left by an earlier call
  // would pass for a check that could not be made.
  errno = 0;
  if (crypto_pwhash_str_verify(hash.c_str(), copy.data(), copy.size()) == 0) return true;
  // A mismatch sets EINVAL; a hash it cannot parse leaves errno alone.
  if (errno == 0 || errno == EINVAL) return false;
  return DriveError::Errno(errno);
}

bool IsAcceptableKeyHash(std::string_view hash) {
  // libsodium's limits are in bytes and the string's m= is in KiB: 64 MiB becomes 65536.
  const uint64_t maxKibibytes = crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024;
  const uint64_t minKibibytes = crypto_pwhash_MEMLIMIT_MIN / 1024;
  if (!TakePrefix(hash, "$argon2id$v=19$m=") || !TakeNumber(hash, ',', minKibibytes, maxKibibytes) ||
      !TakePrefix(hash, "t=") ||
      !TakeNumber(hash, ',', crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_OPSLIMIT_INTERACTIVE) ||
      !TakePrefix(hash, "p=1$")) {
    return false;
  }
  // What is left by now is salt$hash; a missing '$' or an empty half is refused.
  const auto separator = hash.find('$');
  return separator != std::string_view::npos && IsBase64Part(hash.substr(0, separator)) &&
         IsBase64Part(hash.substr(separator + 1));
}

}  // namespace orsel::vdrive
