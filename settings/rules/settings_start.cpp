#include "settings/rules/settings_start.h"

#include "device/device_clock.h"
#include "device/device_error.h"
#include "device/device_link.h"
#include "settings/rules/lock_state_rules.h"
#include "settings/rules/settings_actions.h"

namespace settings {

namespace {

orsel::Notice Warning(orsel::SourceText text) {
  return orsel::Notice{orsel::Tr(text), orsel::NoticeKind::kWarning};
}

orsel::Notice DeviceError(const orsel::ErrorInfo& error) {
  return orsel::Notice{orsel::DeviceErrorText(error), orsel::NoticeKind::kError};
}

}  // namespace

SettingsStart StartSettings(bool anotherCopyRuns, std::optional<uint32_t> drive) {
  SettingsStart start;
  if (anotherCopyRuns) {
    start.reach = StartReach::kAnotherCopyRuns;
    return start;
  }
  return StartSettingsOn(orsel::DiscoverDrive(drive));
}

SettingsStart StartSettingsOn(const orsel::DiscoveryResult& found) {
  SettingsStart start;
  start.discovery = found.outcome;
  switch (found.outcome) {
    case orsel::DiscoveryOutcome::kFound:
      break;
    case orsel::DiscoveryOutcome::kStatusReadFailed:
      start.notices.push_back(DeviceError(found.error));
      return start;
    case orsel::DiscoveryOutcome::kNoDrive:
    case orsel::DiscoveryOutcome::kMoreThanOneDrive:
    case orsel::DiscoveryOutcome::kNoHandle:
    case orsel::DiscoveryOutcome::kNoSuchDrive:
      start.notices.push_back(orsel::Notice{orsel::DiscoveryText(found), orsel::NoticeKind::kWarning});
      return start;
  }
  start.form.TakeDrive(found.handle, found.status);
  const StartUpGate gate = LockStateGate(found.status.LockState());
  if (gate.message) start.notices.push_back(Warning(*gate.message));
  if (gate.closes) {
    start.reach = StartReach::kGateClosed;
    return start;
  }

  start.reach = StartReach::kHalfInitialised;
  const orsel::DeviceLink device(found.handle);
  const orsel::Result<orsel::AreaTable> table = device.ReadAreaTable();
  if (!table) {
    start.notices.push_back(DeviceError(table.Error()));
    return start;
  }
  const orsel::Result<orsel::TimeStatus> time = device.ReadTimeStatus();
  if (!time) {
    start.notices.push_back(DeviceError(time.Error()));
    return start;
  }
  // The warning alone: the form learns of an invalid clock from a tick.
  if (time->ClockInvalid()) start.notices.push_back(Warning(orsel::kClockInvalidText));
  start.reach = StartReach::kOpen;
  start.time = *time;

  SettingsForm& form = start.form;
  form.TakeAreaTable(*table);
  form.TakeListedAreas(ListedWith::kDeviceState);
  if (!form.PasswordAndEraseAvailable()) {
    form.MakeEraseUnavailable();
    return start;
  }
  if (const std::optional<orsel::ErrorInfo> error = ReadDrivePeriod(device, form))
    start.notices.push_back(DeviceError(*error));
  return start;
}

}  // namespace settings
