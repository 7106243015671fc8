// orsel watch: runs in the user's session until stopped, and tells the
// desktop of each drive that arrives locked or without its key.
#pragma once

#include <chrono>

#include "notifier/reporter.h"

namespace notifier {

struct WatchOptions {
  // How often to look at the drives when nothing prompts a look sooner.
  std::chrono::milliseconds interval{};
};

// Looks at the drives every interval, and soon after a block device comes
// or goes, and answers the notifications' actions in between; SIGTERM,
// SIGINT and SIGHUP withdraw what it showed and end it with kDone.
orsel::ExitStatus Watch(const WatchOptions& options, Reporter& reporter);

}  // namespace notifier
