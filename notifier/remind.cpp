#include "notifier/remind.h"

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "device/device_error.h"
#include "device/device_link.h"
#include "device/drive_discovery.h"
#include "notifier/desktop_notification.h"
#include "notifier/reminder.h"
#include "process/c_runtime.h"
#include "text/translation.h"

namespace notifier {

namespace {

// A drive's status and time status, or what stood in the way, said as the
// dialogs say it.
struct DriveTimes {
  orsel::LockState lockState{};
  orsel::TimeStatus time{};
};

orsel::Result<DriveTimes, orsel::ExitStatus> ReadTimes(Reporter& reporter, ORSEL_HANDLE handle) {
  if (handle == 0) {
    reporter.Message(orsel::Tr(orsel::DiscoveryMessage(orsel::DiscoveryOutcome::kNoHandle)));
    return orsel::ExitStatus::kRefused;
  }
  const orsel::DeviceLink link(handle);
  const orsel::Result<orsel::DeviceStatus> status = link.ReadDeviceStatus();
  if (!status) {
    reporter.Message(orsel::DeviceErrorText(status.Error()));
    return orsel::ExitStatus::kRefused;
  }
  const orsel::Result<orsel::TimeStatus> time = link.ReadTimeStatus();
  if (!time) {
    reporter.Message(orsel::DeviceErrorText(time.Error()));
    return orsel::ExitStatus::kRefused;
  }
  return DriveTimes{status->LockState(), *time};
}

// The erase deadline of each drive the library finds now, by its number:
// a search of its own, as the listing may have changed since the reminder.
std::vector<std::optional<std::time_t>> SearchDeadlines(const Reporter& reporter) {
  const uint32_t count = ORSEL_SearchDevices();
  std::vector<std::optional<std::time_t>> deadlines(count);
  for (uint32_t index = 0; index < count; ++index) {
    const ORSEL_HANDLE handle = ORSEL_GetDeviceHandle(index);
    if (handle == 0) continue;
    if (const orsel::Result<orsel::TimeStatus> time = orsel::DeviceLink(handle).ReadTimeStatus())
      deadlines[index] = EraseDeadline(*time, reporter.Now());
  }
  return deadlines;
}

}  // namespace

orsel::ExitStatus Remind(const RemindOptions& options, Reporter& reporter) {
  const uint32_t count = ORSEL_SearchDevices();
  if (options.drive && *options.drive >= count) {
    reporter.Message(orsel::Tr(orsel::kNoSuchDriveText) + ": " + std::to_string(*options.drive));
    return orsel::ExitStatus::kNoDrive;
  }
  if (count == 0) return orsel::ExitStatus::kNoDrive;
  const uint32_t first = options.drive.value_or(0);
  const uint32_t end = options.drive ? first + 1 : count;
  // Taken before any reminder waits for its answer: an action searches the
  // drives again, and a drive keeps its handle, not its number.
  std::vector<std::pair<uint32_t, ORSEL_HANDLE>> handles;
  for (uint32_t index = first; index < end; ++index)
    handles.emplace_back(index, ORSEL_GetDeviceHandle(index));
  const char* stateHome = orsel::EnvironmentValue("XDG_STATE_HOME");
  const char* home = orsel::EnvironmentValue("HOME");
  SessionDesktop desktop(kNotificationWait);
  orsel::ExitStatus ending = orsel::ExitStatus::kDone;
  std::vector<std::time_t> deadlines;
  bool anyDue = false;
  for (const auto& [index, handle] : handles) {
    const orsel::Result<DriveTimes, orsel::ExitStatus> read = ReadTimes(reporter, handle);
    if (!read) {
      ending = read.Error();
      continue;
    }
    const std::time_t deadline = EraseDeadline(read->time, reporter.Now());
    deadlines.push_back(deadline);
    anyDue = anyDue || ReminderFor(read->lockState, read->time, options.leadSeconds).has_value();
    const orsel::ExitStatus reminded =
        RemindAbout({.index = index, .deadline = deadline}, read->lockState, read->time, options.leadSeconds,
                    reporter, desktop, ReminderStatePath(stateHome, home, deadline),
                    [&reporter] { return SearchDeadlines(reporter); });
    if (reminded != orsel::ExitStatus::kDone) ending = reminded;
  }
  // A state is written only for a reminder due: only then can they pile up.
  if (anyDue) RemoveStaleReminderStates(ReminderStateFolder(stateHome, home), reporter.Now(), deadlines);
  return ending;
}

}  // namespace notifier
