// The drive keeps only a salted Argon2id hash of the 32-byte level-1 key.
// Interactive limits (ops 2, 64 MiB): about 70 ms per hash or check on a
// current desktop CPU, paid once per set, change or authentication.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "sense.h"

namespace orsel::vdrive {

inline constexpr std::size_t kAuthKeySize = 32;
using AuthKeyBytes = std::span<const uint8_t, kAuthKeySize>;

// The hash string carries its salt and cost, so a check needs nothing else.
// ENOMEM when the hash cannot be computed.
MaybeError HashAuthKey(AuthKeyBytes key, std::string& hash);

// Constant-time check. `matches` is false also for an empty or malformed hash;
// an error (ENOMEM) means the check could not be made, which is no answer.
MaybeError CheckAuthKey(const std::string& hash, AuthKeyBytes key, bool& matches);

}  // namespace orsel::vdrive
