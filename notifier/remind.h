// orsel remind: a reminder before a drive erases its key, on the desktop and
// on standard error.
#pragma once

#include <cstdint>
#include <optional>

#include "notifier/reporter.h"

namespace notifier {

struct RemindOptions {
  // The drive by its number in the library's listing; none: every drive.
  std::optional<uint32_t> drive;
  // How long before the erasure a reminder is due.
  uint32_t leadSeconds = 0;
};

// Reads each drive's time status only: no access, so a reminder never puts
// the erasure off. Each drive keeps its own state between runs; no drive
// attached is no reason to say anything.
orsel::ExitStatus Remind(const RemindOptions& options, Reporter& reporter);

}  // namespace notifier
