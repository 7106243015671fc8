// orsel metrics and orsel check: every drive read once, for a fleet's
// monitoring (cli/fleet_report.h says what they write).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/exit_status.h"
#include "cli/commands.h"
#include "cli/fleet_report.h"

namespace cli {

// Drive `index` read as orsel list and status read it: its status, area
// table and time status, reads the drive does not count as an access; a
// failed read or a damaged table makes it unreadable, and says which.
// ReadFleet reads drives 0 to attached-1.
FleetDrive ReadDrive(uint32_t index);
std::vector<FleetDrive> ReadFleet(uint32_t attached);

orsel::ExitStatus Metrics(const Request& request, Console& console);
// The check ends UNKNOWN on its own when the drives have not answered by
// then; --timeout 0 waits for ever.
inline constexpr uint32_t kDefaultCheckTimeoutSeconds = 10;
orsel::ExitStatus Check(const Request& request, Console& console);

// Replaces `path` with `content` as a reader of the folder never sees it
// half written: a new file beside it, mode 0644 whatever the umask, synced,
// then renamed over it. The folder is opened as the library opens a drive
// folder: a symlink on the way is followed only where root or this user
// alone may write (else ELOOP). A signal that ends the process removes the
// new file first; those an earlier run left where no handler ran are
// removed the next time.
struct ReplaceFailure {
  int error = 0;        // errno of what failed, else 0
  bool folder = false;  // the folder could not be opened
};
ReplaceFailure ReplaceFile(const std::string& path, std::string_view content);

// The folder part of a path as given: "." for a bare name.
std::string ParentFolder(const std::string& path);

}  // namespace cli
