#include "sodium_ready.h"

#include <sodium.h>

namespace orsel::vdrive {

bool SodiumReady() {
  // sodium_init is thread-safe and answers 1 once it has already run.
  static const bool kReady = sodium_init() >= 0;
  return kReady;
}

}  // namespace orsel::vdrive
