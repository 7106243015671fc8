// The drive keeps only a salted Argon2id hash of the 32-byte level-1 key.
// Interactive limits (ops 2, 64 MiB): about 70 ms per hash or check on a
// current desktop CPU, paid once per set, change or authentication.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "result.h"
#include "sense.h"

namespace orsel::vdrive {

inline constexpr std::size_t kAuthKeySize = 32;
using AuthKeyBytes = std::span<const uint8_t, kAuthKeySize>;

// What one hash costs. The drive uses the interactive cost; a cheaper one
// serves only where many hashes are made for checking the code (fuzzing).
struct KeyHashCost {
  unsigned long long passes;
  std::size_t memoryBytes;
};
KeyHashCost InteractiveKeyHashCost();

// The hash string carries its salt and cost, so a check needs nothing else.
// ENOMEM when the hash cannot be computed.
Result<std::string> HashAuthKey(AuthKeyBytes key, KeyHashCost cost = InteractiveKeyHashCost());

// Constant-time check: whether `key` matches, false also for an empty or
// malformed hash. An error (ENOMEM) means the check could not be made, which
// is no answer.
Result<bool> CheckAuthKey(const std::string& hash, AuthKeyBytes key);

// A hash string as HashAuthKey writes it, costing no more than the drive's
// own: a planted file must not make a check take minutes or gigabytes.
bool IsAcceptableKeyHash(std::string_view hash);

}  // namespace orsel::vdrive
