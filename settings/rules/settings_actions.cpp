/*
 * Carries out the dialog's actions by passing the form's decisions to the drive sequences and
 * drive readings back into the form. ListAreas updates the form first, because the form's answer
 * afterwards decides whether the period is read. PlanAreas changes only the form; the planned
 * table reaches the drive when Ok passes it to ApplyInitialSetup. Ok and ClosingAfterOk both
 * branch on the initial mode.
 */
#include "settings/rules/settings_actions.h"

#include "device/time_status.h"
#include "settings/rules/apply_settings.h"
#include "settings/rules/area_layout.h"
#include "settings/rules/clock_setting.h"

namespace settings {

std::optional<orsel::ErrorInfo> ReadDrivePeriod(const orsel::DeviceLink& device, SettingsForm& form) {
  const orsel::Result<orsel::TimeStatus> time = device.ReadTimeStatus();
  if (!time) {
    // The controls show erasure off, as for a period of 0, but the drive's
    // period is not known, and OK must not write one for it.
    form.DrivePeriodUnread();
    return time.Error();
  }
  form.TakeDrivePeriod(time->ErasePeriodSeconds());
  return std::nullopt;
}

std::optional<orsel::ErrorInfo> ListAreas(const orsel::DeviceLink& device, SettingsForm& form,
                                          ListedWith listed, ListedLayout layout) {
  form.AreasListed(listed, layout);
  // A table-only listing never asks the drive. Nor is the period read when the erase controls are
  // unavailable, as without a protected area or with a lost drive.
  if (listed != ListedWith::kDeviceState || !form.PasswordAndEraseAvailable()) return std::nullopt;
  return ReadDrivePeriod(device, form);
}

AreasPlanning PlanAreas(SettingsForm& form, const orsel::DeviceLink& device, const orsel::AskUser& ask) {
  // Only this copy changes; OK sends the layout.
  orsel::AreaTable planned = form.Areas();
  // A refusal returns before the form is touched, since only the copy was passed on.
  if (!PlanTwoAreas(planned, ask)) return {};
  // Before the listing: its OK rule reads it.
  form.AreasPlanned(planned);
  // In change mode the planned table says nothing about the drive, so its listing must not raise
  // the form's device flags.
  const ListedWith listed = form.InitialMode() ? ListedWith::kDeviceState : ListedWith::kTableOnly;
  return {.planned = true, .periodUnread = ListAreas(device, form, listed, ListedLayout::kPlanned)};
}

orsel::SequenceOutcome Ok(const SettingsForm& form, const orsel::DeviceLink& device) {
  if (form.InitialMode()) {
    return ApplyInitialSetup(device, {.plannedTable = form.Areas(),
                                      .password = form.Password(),
                                      .retryLimit = form.RetryLimit(),
                                      .erasePeriodSeconds = form.InitialErasePeriod()});
  }
  std::optional<PasswordChange> passwordChange;
  // The optional stays empty unless a password was chosen, so a change of period alone carries no
  // password.
  if (form.PasswordChanged())
    passwordChange.emplace(PasswordChange{form.CurrentPassword(), form.Password(), form.RetryLimit()});
  return ApplyChanges(device, passwordChange, form.ChangedErasePeriod());
}

drive_ui::Closing ClosingAfterOk(const SettingsForm& form, const orsel::SequenceOutcome& outcome) {
  // The form must still be in the mode in which Ok ran, or the outcome is judged by the wrong
  // rule.
  return form.InitialMode() ? ClosingAfterInitialSetup(outcome) : ClosingAfterChanges(outcome);
}

orsel::SequenceOutcome Reset(const SettingsForm& form, const orsel::DeviceLink& device,
                             const orsel::AskUser& ask) {
  // The device flag is passed, not the table's: a layout planned in change mode sets only the
  // latter.
  return ResetAreas(device, form.DeviceHasProtectedArea(), ask);
}

orsel::SequenceOutcome SetClock(const SettingsForm& form, const orsel::DeviceLink& device, std::time_t now) {
  return SetDriveClock(device, now, form.ClockInvalid());
}

}  // namespace settings
