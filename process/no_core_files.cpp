#include "process/no_core_files.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace orsel {

bool StayOutOfCoreFiles() {
  const bool undumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
  // Both limits: the program cannot raise its own again.
  const rlimit none{0, 0};
  const bool noCore = setrlimit(RLIMIT_CORE, &none) == 0;
  return undumpable && noCore;
}

}  // namespace orsel
