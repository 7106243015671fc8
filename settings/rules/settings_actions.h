// The buttons of Settings over its form and the drive, free of any window:
// the dialog's handlers and the terminal's commands run the same ones, so
// that both write what the form decides.
#pragma once

#include <ctime>
#include <optional>

#include "device/device_link.h"
#include "device/error_info.h"
#include "device/sequence_outcome.h"
#include "drive_ui/rules/closing.h"
#include "settings/rules/settings_form.h"

namespace settings {

// The drive's period as the erase controls show it, read afresh into the
// form. A failed read leaves the period unknown, the controls as they were,
// and answers the error for the front end to report.
std::optional<orsel::ErrorInfo> ReadDrivePeriod(const orsel::DeviceLink& device, SettingsForm& form);

// The form's table listed (SettingsForm::AreasListed); listed with the
// drive's own state where the erase controls serve, the drive's period is
// read afresh, a failed read answered as ReadDrivePeriod answers it.
std::optional<orsel::ErrorInfo> ListAreas(const orsel::DeviceLink& device, SettingsForm& form,
                                          ListedWith listed, ListedLayout layout);

// What Set Areas left: whether the user planned the layout, and a failed
// read of the drive's period by the listing that followed.
struct AreasPlanning {
  bool planned = false;
  std::optional<orsel::ErrorInfo> periodUnread{};
};

// Set Areas: the two areas planned into the form's table (area_layout.h),
// then listed as planned, with the drive's own state in initial mode. Not
// planned, the form is left as it was. The front end shows the list before
// reporting a failed period read.
AreasPlanning PlanAreas(SettingsForm& form, const orsel::DeviceLink& device, const orsel::AskUser& ask);

// OK: the initial setup in initial mode, else the password and period
// changes, with the periods the form decides. The caller has asked the form
// whether OK is allowed.
orsel::SequenceOutcome Ok(const SettingsForm& form, const orsel::DeviceLink& device);
drive_ui::Closing ClosingAfterOk(const SettingsForm& form, const orsel::SequenceOutcome& outcome);

// Returning the drive to the unconfigured state (area_layout.h).
orsel::SequenceOutcome Reset(const SettingsForm& form, const orsel::DeviceLink& device,
                             const orsel::AskUser& ask);

// Setting the drive's clock to `now` (clock_setting.h); a clock the form has
// seen invalid is announced as repaired.
orsel::SequenceOutcome SetClock(const SettingsForm& form, const orsel::DeviceLink& device, std::time_t now);

}  // namespace settings
