// The area list and the form state of the main dialog: which controls can be
// used, what the auto-erase controls hold, and when OK may be pressed.
#include "device/time_status.h"
#include "settings/erase_period_form.h"
#include "settings/lock_states.h"
#include "settings/settings_dlg.h"
#include "settings/settings_resources.h"
#include "settings/text_to_integer.h"
#include "ui/report_list.h"
#include "ui/utf16.h"

using namespace settings;
using ui::FromUtf8;

namespace {

// Names the two known area types and shows any other type byte as two hex digits, so an unfamiliar
// type still appears in the list: 10 becomes "0Ah".
wxString AreaTypeText(uint8_t areaType) {
  switch (areaType) {
    case orsel::AreaEntry::kNormalArea:
      return FromUtf8("通常領域");
    case orsel::AreaEntry::kProtectedArea:
      return FromUtf8("保護領域");
    default:
      return wxString::Format("%02Xh", static_cast<unsigned>(areaType));
  }
}

}  // namespace

// The list is filled first because that sets hasProtectedArea, which decides whether the password
// and erase controls can be used at all. Planning in initial mode passes both flags as true: the
// planned block resets the controls, then the device block fills them from the drive, so the two
// blocks must keep this order. The OK rule runs last, on the finished state.
void CSettingsDlg::RefreshAreaList(const orsel::DeviceStatus& status, bool withDeviceState, bool planned) {
  ListAreas(withDeviceState);
  if (hasProtectedArea && status.LockState() != orsel::LockState::kDriveLost) {
    if (planned) {
      EnableControl(kPasswordButton);
      SetTicked(kEraseBox, false);
      EnableControl(kEraseBox);
      for (int id : {kDaysRadio, kPeriodEdit, kMinutesRadio}) EnableControl(id, false);
    }
    if (withDeviceState) {
      if (deviceHasProtectedArea) {
        EnableControl(kPasswordButton);
        level2PasswordSet = status.Level2PasswordSet();
      }
      EnableControl(kEraseBox);
      ShowDriveErasePeriod();
    }
  } else {
    MakeEraseControlsUnavailable();
  }
  UpdateOkButton();
}

// Rebuilds the list from areaTable, whether read or planned. The two protected-area flags are only
// ever set here, so they keep their value through later listings. Entry 0 appears as "Disk1".
void CSettingsDlg::ListAreas(bool withDeviceState) {
  ui::ReportList* list = List(kAreaList);
  list->DeleteAllRows();
  // The count comes from dataLength, kept within the 25 entries the table holds.
  const std::size_t count = areaTable.ListedEntryCount();
  for (std::size_t i = 0; i < count; ++i) {
    const orsel::AreaEntry entry = areaTable.Entry(i);
    const int row = static_cast<int>(i);
    list->AppendRow(wxString::Format("Disk%u", static_cast<unsigned>(i + 1)));
    list->SetCellText(row, 1, AreaTypeText(entry.AreaType()));
    // An unallocated entry still counts as a protected area by its type.
    if (entry.AreaType() == orsel::AreaEntry::kProtectedArea) {
      hasProtectedArea = true;
      if (withDeviceState) deviceHasProtectedArea = true;
    }
    if (entry.IsUnallocated()) {
      // Replaces the type text written above; the flags have already been taken from the type
      // byte.
      list->SetCellText(row, 1, FromUtf8("空き領域"));
      list->SetCellText(row, 2, FromUtf8("全セクタ"));
    } else {
      list->SetCellText(row, 2, wxString::Format("%uMB", entry.SizeInMegabytes()));
    }
  }
  SetControlText(kFreeCapacityText, wxString::Format(FromUtf8("空き容量 %uMB"), areaTable.FreeMegabytes()));
}

// Fills the erase controls from the period the drive reports.
void CSettingsDlg::ShowDriveErasePeriod() {
  const orsel::Result<orsel::TimeStatus> time = Device().ReadTimeStatus();
  // A failed read reports, then reads as a period of 0: erasure off.
  const uint32_t period = Succeeded(time) ? time->ErasePeriodSeconds() : 0;
  // Kept before the early return, so a period that leads to no shown value is remembered too.
  drivePeriodShown_ = period;
  const std::optional<ShownPeriod> shown = ShowDrivePeriod(period);
  if (!shown) return;
  SetTicked(kEraseBox, true);
  for (int id : {kDaysRadio, kMinutesRadio, kPeriodEdit}) EnableControl(id);
  // The radio button is ticked before the text is set, because the nested change notice picks the
  // field by it. With days unticked, a period of 3 days would also be stored in eraseMinutes.
  if (shown->unit == EraseUnit::kDays) {
    SetTicked(kDaysRadio, true);
    eraseDays = shown->value;
  } else {
    SetTicked(kMinutesRadio, true);
    eraseMinutes = shown->value;
  }
  // Shown in full, even beyond what the typing limit lets the user type.
  SetPeriodText(wxString::Format("%d", shown->value));
}

// Empties and disables the password and erase controls when there is no protected area or the
// drive is lost. The numbers are zeroed last, after the change notice raised by emptying the text
// has stored its own value. The caller runs the OK rule afterwards.
void CSettingsDlg::MakeEraseControlsUnavailable() {
  EnableControl(kPasswordButton, false);
  password.clear();
  SetTicked(kEraseBox, false);
  EnableControl(kEraseBox, false);
  EnableControl(kDaysRadio, false);
  SetTicked(kDaysRadio, false);
  SetPeriodText(wxString());
  EnableControl(kPeriodEdit, false);
  EnableControl(kMinutesRadio, false);
  SetTicked(kMinutesRadio, false);
  eraseDays = 0;
  eraseMinutes = 0;
}

void CSettingsDlg::UpdateOkButton() {
  if (initialMode) {
    UpdateOkInitialMode();
  } else {
    UpdateOkChangeMode();
  }
}

// An unconfigured drive is judged by the planned layout, the protected area, the new password and
// the period together; a configured one only by what was changed and the period.
void CSettingsDlg::UpdateOkInitialMode() {
  EnableControl(kOkButton, OkAllowedInInitialMode(areasPlanned, hasProtectedArea, passwordChanged,
                                                  settings::PeriodValid(Form())));
}

void CSettingsDlg::UpdateOkChangeMode() {
  EnableControl(kOkButton,
                OkAllowedInChangeMode(eraseSettingsChanged, passwordChanged, settings::PeriodValid(Form())));
}

// The tick is read from the control at the moment of the call, while the numbers come from the
// fields. A handler therefore has to bring both up to date before it runs the OK rule.
EraseForm CSettingsDlg::Form() const {
  return EraseForm{IsTicked(kEraseBox), eraseDays, eraseMinutes};
}

// While the flag is set, OnPeriodEditChange still stores the value and reruns the OK rule; it only
// leaves out marking the controls as touched by the user.
void CSettingsDlg::SetPeriodText(const wxString& text) {
  // The edit's change notice runs at once, nested in this call.
  settingPeriodText_ = true;
  SetControlText(kPeriodEdit, text);
  settingPeriodText_ = false;
}

// The click has already changed the box, so IsTicked gives the new state. Both ways start from an
// empty period, so unticking and ticking again does not bring back the earlier number.
void CSettingsDlg::OnEraseBox() {
  eraseControlsTouchedByUser_ = true;
  eraseSettingsChanged = true;
  SetTicked(kMinutesRadio, false);
  EnableControl(kPeriodEdit, false);
  SetPeriodText(wxString());
  eraseMinutes = 0;
  eraseDays = 0;
  if (IsTicked(kEraseBox)) {
    // Days, with an empty value.
    SetTicked(kDaysRadio, true);
    // Choosing minutes may have left the limit at 3. Four digits allow up to 9999 days.
    SetTypingLimit(kPeriodEdit, 4);
    SetPeriodText(wxString());
    for (int id : {kPeriodEdit, kDaysRadio, kMinutesRadio}) EnableControl(id);
  } else {
    SetTicked(kDaysRadio, false);
    EnableControl(kDaysRadio, false);
    EnableControl(kMinutesRadio, false);
  }
  UpdateOkButton();
}

void CSettingsDlg::OnDaysRadio() {
  eraseControlsTouchedByUser_ = true;
  eraseSettingsChanged = true;
  // The change notice writes only the ticked unit's field, so the other one is zeroed here;
  // otherwise an old minutes value would stay in the form beside the new days.
  eraseMinutes = 0;
  SetTypingLimit(kPeriodEdit, 4);
  SetPeriodText(wxString());  // clears eraseDays and applies the OK rule
  EnableControl(kPeriodEdit);
}

void CSettingsDlg::OnMinutesRadio() {
  eraseControlsTouchedByUser_ = true;
  eraseSettingsChanged = true;
  eraseDays = 0;
  // Three digits allow up to 999 minutes.
  SetTypingLimit(kPeriodEdit, 3);
  SetPeriodText(wxString());  // clears eraseMinutes and applies the OK rule
  EnableControl(kPeriodEdit);
}

// Runs for typing and for text set by the program alike, so the stored number follows the edit in
// both cases.
void CSettingsDlg::OnPeriodEditChange() {
  if (!settingPeriodText_) eraseControlsTouchedByUser_ = true;
  eraseSettingsChanged = true;
  const int32_t value = TextToInteger(ui::ToUtf16(ControlText(kPeriodEdit)));
  if (IsTicked(kDaysRadio)) {
    eraseDays = value;
  } else {
    // Also taken when neither radio button is ticked, which is why code that unticks both zeroes
    // the two numbers after setting the text.
    eraseMinutes = value;
  }
  UpdateOkButton();
}
