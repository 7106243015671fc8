// orsel watch: runs in the user's session until stopped, and tells the
// desktop of each drive that arrives locked or without its key. The
// decisions are watch_rules'; this is the loop around them.
#pragma once

#include "cli/command_line.h"
#include "cli/commands.h"

namespace cli {

// Looks at the drives every interval and answers the notifications'
// actions in between; SIGTERM and SIGINT withdraw what it showed and end it
// with 0.
ExitStatus Watch(const Request& request, Console& console);

}  // namespace cli
