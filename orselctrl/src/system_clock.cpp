/*
 * Reads the system clock through std::time, in whole seconds.
 */
#include "system_clock.h"

#include <ctime>

namespace orsel::vdrive {

int64_t SystemNow() {
  return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace orsel::vdrive
