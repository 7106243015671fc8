// The area list and the form state of the main dialog: which controls can be
// used, what the auto-erase controls hold, and when OK may be pressed. The
// rules and the erase controls' state are the form's (settings/rules/); the
// controls show it.
#include "settings/rules/area_list.h"
#include "settings/settings_dialog.h"
#include "ui/report_list.h"
#include "ui/utf16.h"

using namespace settings;
using ui::FromUtf8;

void SettingsDialog::ShowListedControls(ListedLayout layout) {
  // Listed as read, the list took the drive's own state.
  if (!form_.PasswordAndEraseAvailable()) {
    EnableControl(kPasswordButton, false);
  } else if (layout == ListedLayout::kPlanned || form_.DeviceHasProtectedArea()) {
    EnableControl(kPasswordButton);
  }
  ShowEraseControls();
}

void SettingsDialog::ShowEraseControls() {
  const std::optional<EraseUnit> unit = form_.TickedUnit();
  SetTicked(kEraseBox, form_.EraseBoxTicked());
  EnableControl(kEraseBox, form_.PasswordAndEraseAvailable());
  // Unticking a radio button ticks none of the group: the ticked one goes last.
  if (unit != EraseUnit::kDays) SetTicked(kDaysRadio, false);
  if (unit != EraseUnit::kMinutes) SetTicked(kMinutesRadio, false);
  if (unit) SetTicked(*unit == EraseUnit::kDays ? kDaysRadio : kMinutesRadio, true);
  // Set only when it differs: setting moves the caret the user types at.
  // Shown in full, even beyond what the typing limit lets the user type.
  const wxString text = ui::FromUtf16(form_.PeriodText());
  if (ControlText(kPeriodEdit) != text) SetPeriodText(text);
  for (int id : {kDaysRadio, kMinutesRadio, kPeriodEdit}) EnableControl(id, form_.PeriodControlsEnabled());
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

void SettingsDialog::UpdateOkButton() {
  EnableControl(kOkButton, form_.OkAllowed());
}

void SettingsDialog::SetPeriodText(const wxString& text) {
  // The edit's change notice runs at once, nested in this call.
  settingPeriodText_ = true;
  SetControlText(kPeriodEdit, text);
  settingPeriodText_ = false;
}

void SettingsDialog::OnEraseBox() {
  form_.EraseBoxClicked();
  // Ticked, it starts in days.
  if (form_.EraseBoxTicked()) SetTypingLimit(kPeriodEdit, PeriodTypingLimit(EraseUnit::kDays));
  ShowEraseControls();
}

void SettingsDialog::OnDaysRadio() {
  form_.UnitChosen(EraseUnit::kDays);
  SetTypingLimit(kPeriodEdit, PeriodTypingLimit(EraseUnit::kDays));
  ShowEraseControls();
}

void SettingsDialog::OnMinutesRadio() {
  form_.UnitChosen(EraseUnit::kMinutes);
  SetTypingLimit(kPeriodEdit, PeriodTypingLimit(EraseUnit::kMinutes));
  ShowEraseControls();
}

void SettingsDialog::OnPeriodEditChange() {
  // The program's own text is the form's already.
  if (settingPeriodText_) return;
  form_.PeriodTyped(ui::ToUtf16(ControlText(kPeriodEdit)));
  UpdateOkButton();
}
