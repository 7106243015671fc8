// orsel watch: runs in the user's session until stopped, and tells the
// desktop of each drive that arrives locked or without its key. The
// decisions are watch_rules'; this is the loop around them.
#pragma once

#include <memory>

#include "base/exit_status.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/watch_events.h"

namespace cli {

// Looks at the drives every interval, and soon after a block device comes
// or goes, and answers the notifications' actions in between; SIGTERM,
// SIGINT and SIGHUP withdraw what it showed and end it with 0.
orsel::ExitStatus Watch(const Request& request, Console& console);
// The same with `events` prompting the looks between intervals (none: the
// interval alone).
orsel::ExitStatus Watch(const Request& request, Console& console, std::unique_ptr<DriveEvents> events);

}  // namespace cli
