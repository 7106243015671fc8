// libsodium must be initialised once before its first use.
#pragma once

namespace orsel::vdrive {

// False when libsodium cannot be initialised (no usable random source).
bool SodiumReady();

}  // namespace orsel::vdrive
