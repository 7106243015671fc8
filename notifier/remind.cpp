#include "notifier/remind.h"

#include <ctime>
#include <map>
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

// Each drive the library finds now, by its number: a search of its own, as
// the listing may have changed since the reminder.
std::vector<AttachedDrive> SearchDrives(const Reporter& reporter) {
  const uint32_t count = ORSEL_SearchDevices();
  std::vector<AttachedDrive> drives(count);
  for (uint32_t index = 0; index < count; ++index) {
    const ORSEL_HANDLE handle = ORSEL_GetDeviceHandle(index);
    drives[index].handle = handle;
    if (handle == 0) continue;
    if (const orsel::Result<orsel::TimeStatus> time = orsel::DeviceLink(handle).ReadTimeStatus())
      drives[index].deadline = EraseDeadline(*time, reporter.Now());
  }
  return drives;
}

struct ReadDrive {
  RemindedDrive drive;
  bool due = false;
};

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
  // Every deadline first: how many drives share each decides whether each
  // of them is reminded.
  std::vector<ReadDrive> read;
  std::map<std::time_t, DeadlineReminders> byDeadline;
  for (const auto& [index, handle] : handles) {
    const orsel::Result<DriveTimes, orsel::ExitStatus> times = ReadTimes(reporter, handle);
    if (!times) {
      ending = times.Error();
      continue;
    }
    const std::time_t deadline = EraseDeadline(times->time, reporter.Now());
    const bool due = ReminderFor(times->lockState, times->time, options.leadSeconds).has_value();
    read.push_back({.drive = {.index = index, .handle = handle, .deadline = deadline}, .due = due});
    DeadlineReminders& reminders =
        byDeadline.try_emplace(deadline, ReminderStatePath(stateHome, home, deadline), 0).first->second;
    if (due) ++reminders.drivesDue;
  }
  bool anyDue = false;
  std::vector<std::time_t> deadlines;
  for (const ReadDrive& each : read) {
    deadlines.push_back(each.drive.deadline);
    if (!each.due) continue;
    anyDue = true;
    // Read again: a notification before it may have waited minutes.
    const orsel::Result<DriveTimes, orsel::ExitStatus> times = ReadTimes(reporter, each.drive.handle);
    if (!times) {
      ending = times.Error();
      continue;
    }
    const orsel::ExitStatus reminded =
        RemindAbout(each.drive, times->lockState, times->time, options.leadSeconds, reporter, desktop,
                    byDeadline.at(each.drive.deadline), [&reporter] { return SearchDrives(reporter); });
    if (reminded != orsel::ExitStatus::kDone) ending = reminded;
  }
  // A state is written only for a reminder due: only then can they pile up.
  if (anyDue) RemoveStaleReminderStates(ReminderStateFolder(stateHome, home), reporter.Now(), deadlines);
  return ending;
}

}  // namespace notifier
