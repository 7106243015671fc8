// The area list and the form state of the main dialog: which controls can be
// used, what the auto-erase controls hold, and when OK may be pressed. The
// rules themselves are the form's (settings/rules/).
#include "settings/rules/area_list.h"
#include "settings/settings_dialog.h"
#include "ui/report_list.h"
#include "ui/utf16.h"

using namespace settings;
using ui::FromUtf8;

namespace {

EraseUnit TickedUnit(const ui::TemplateDialog& dialog) {
  return dialog.IsTicked(kDaysRadio) ? EraseUnit::kDays : EraseUnit::kMinutes;
}

}  // namespace

void SettingsDialog::RefreshAreaList(bool withDeviceState, bool planned) {
  ListAreas();
  form_.TakeListedAreas(withDeviceState);
  std::optional<ShownPeriod> shown;
  if (withDeviceState && form_.PasswordAndEraseAvailable()) shown = ReadDriveErasePeriod();
  ShowEraseControls(withDeviceState, planned, shown);
}

void SettingsDialog::ShowEraseControls(bool withDeviceState, bool planned,
                                       const std::optional<ShownPeriod>& shown) {
  if (form_.PasswordAndEraseAvailable()) {
    if (planned) {
      EnableControl(kPasswordButton);
      SetTicked(kEraseBox, false);
      EnableControl(kEraseBox);
      for (int id : {kDaysRadio, kPeriodEdit, kMinutesRadio}) EnableControl(id, false);
    }
    if (withDeviceState) {
      if (form_.DeviceHasProtectedArea()) EnableControl(kPasswordButton);
      EnableControl(kEraseBox);
      if (shown) {
        SetTicked(kEraseBox, true);
        for (int id : {kDaysRadio, kMinutesRadio, kPeriodEdit}) EnableControl(id);
        SetTicked(shown->unit == EraseUnit::kDays ? kDaysRadio : kMinutesRadio, true);
        // Shown in full, even beyond what the typing limit lets the user type.
        SetPeriodText(wxString::Format("%d", shown->value));
      }
    }
  } else {
    MakeEraseControlsUnavailable();
  }
  UpdateOkButton();
}

void SettingsDialog::ListAreas() {
  ui::ReportList* list = List(kAreaList);
  list->DeleteAllRows();
  int row = 0;
  for (const AreaRow& area : AreaListRows(form_.Areas())) {
    list->AppendRow(FromUtf8(area.disk));
    list->SetCellText(row, 1, FromUtf8(area.type));
    list->SetCellText(row, 2, FromUtf8(area.size));
    ++row;
  }
  SetControlText(kFreeCapacityText, FromUtf8(FreeCapacityText(form_.Areas())));
}

std::optional<ShownPeriod> SettingsDialog::ReadDriveErasePeriod() {
  const orsel::Result<orsel::TimeStatus> time = Device().ReadTimeStatus();
  if (!Succeeded(time)) {
    // Reported; the controls show erasure off, as for a period of 0, but
    // the drive's period is not known, and OK must not write one for it.
    form_.DrivePeriodUnread();
    return std::nullopt;
  }
  return form_.TakeDrivePeriod(time->ErasePeriodSeconds());
}

void SettingsDialog::MakeEraseControlsUnavailable() {
  EnableControl(kPasswordButton, false);
  SetTicked(kEraseBox, false);
  EnableControl(kEraseBox, false);
  EnableControl(kDaysRadio, false);
  SetTicked(kDaysRadio, false);
  SetPeriodText(wxString());
  EnableControl(kPeriodEdit, false);
  EnableControl(kMinutesRadio, false);
  SetTicked(kMinutesRadio, false);
  form_.MakeEraseUnavailable();
}

void SettingsDialog::UpdateOkButton() {
  EnableControl(kOkButton, form_.OkAllowed(IsTicked(kEraseBox)));
}

void SettingsDialog::SetPeriodText(const wxString& text) {
  // The edit's change notice runs at once, nested in this call.
  settingPeriodText_ = true;
  SetControlText(kPeriodEdit, text);
  settingPeriodText_ = false;
}

void SettingsDialog::OnEraseBox() {
  form_.EraseBoxClicked();
  SetTicked(kMinutesRadio, false);
  EnableControl(kPeriodEdit, false);
  SetPeriodText(wxString());
  if (IsTicked(kEraseBox)) {
    // Days, with an empty value.
    SetTicked(kDaysRadio, true);
    SetTypingLimit(kPeriodEdit, PeriodTypingLimit(EraseUnit::kDays));
    SetPeriodText(wxString());
    for (int id : {kPeriodEdit, kDaysRadio, kMinutesRadio}) EnableControl(id);
  } else {
    SetTicked(kDaysRadio, false);
    EnableControl(kDaysRadio, false);
    EnableControl(kMinutesRadio, false);
  }
  UpdateOkButton();
}

void SettingsDialog::OnDaysRadio() {
  form_.UnitChosen(EraseUnit::kDays);
  SetTypingLimit(kPeriodEdit, PeriodTypingLimit(EraseUnit::kDays));
  SetPeriodText(wxString());  // clears the days and applies the OK rule
  EnableControl(kPeriodEdit);
}

void SettingsDialog::OnMinutesRadio() {
  form_.UnitChosen(EraseUnit::kMinutes);
  SetTypingLimit(kPeriodEdit, PeriodTypingLimit(EraseUnit::kMinutes));
  SetPeriodText(wxString());  // clears the minutes and applies the OK rule
  EnableControl(kPeriodEdit);
}

void SettingsDialog::OnPeriodEditChange() {
  form_.PeriodTextChanged(ui::ToUtf16(ControlText(kPeriodEdit)), TickedUnit(*this), !settingPeriodText_);
  UpdateOkButton();
}
