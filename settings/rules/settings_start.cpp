/*
 * Carries start-up from drive discovery to a filled form, with the reach raised as each stage is
 * passed. The reach is set before the reads it covers, so a failing read needs no more than its
 * notice and a return. The form takes the status before the gate is judged, but the area table
 * only after both reads have succeeded. ListAreas comes last, on a form that already holds its
 * table and mode.
 */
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

SettingsStart StartSettings(std::optional<uint32_t> drive, const ShowNotice& show) {
  const orsel::DiscoveryResult found = orsel::DiscoverDrive(drive);
  SettingsStart start;
  start.discovery = found.outcome;
  if (const std::optional<orsel::Notice> notice = orsel::DiscoveryNotice(found)) {
    show(*notice);
    return start;
  }
  start.form.TakeDrive(found.handle, found.status);
  const StartUpGate gate = LockStateGate(found.status.LockState());
  if (gate.message) show(Warning(*gate.message));
  if (gate.closes) {
    start.reach = StartReach::kGateClosed;
    return start;
  }

  start.reach = StartReach::kHalfInitialised;
  const orsel::DeviceLink device(found.handle);
  const orsel::Result<orsel::AreaTable> table = device.ReadAreaTable();
  if (!table) {
    show(DeviceError(table.Error()));
    return start;
  }
  const orsel::Result<orsel::TimeStatus> time = device.ReadTimeStatus();
  if (!time) {
    show(DeviceError(time.Error()));
    return start;
  }
  // The warning alone: the form learns of an invalid clock from a tick.
  if (time->ClockInvalid()) show(Warning(orsel::kClockInvalidText));
  start.reach = StartReach::kOpen;
  start.time = *time;

  start.form.TakeAreaTable(*table);
  // A failed listing is told to the user and no more: the reach stays kOpen and the time status
  // stays set.
  if (const std::optional<orsel::ErrorInfo> error =
          ListAreas(device, start.form, ListedWith::kDeviceState, ListedLayout::kAsRead))
    show(DeviceError(*error));
  return start;
}

}  // namespace settings
