/*
 * Builds a dialog from template data and runs it. The constructor creates the controls in template
 * order, recording them by number, then sizes the window and binds the events. RunModal
 * initialises once, and shows the window only if initialisation has not already ended the dialog.
 * Clicks from buttons, check boxes and radios meet in DispatchClick, and every way of closing goes
 * through EndDialog, which keeps the result and stops the timer. Later access to controls is by
 * number, and a number that is missing or of the wrong kind is mostly ignored.
 */
#include "ui/template_dialog.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

#include "ui/limited_edit.h"
#include "ui/report_list.h"
#include "ui/translated.h"
#include "ui/utf16.h"

namespace ui {

namespace {
// The dialogs were laid out for a Japanese UI font; this one covers the same
// characters on Linux desktops.
constexpr const char* kDialogFace = "Noto Sans CJK JP";

// Gives null for a null window as well as for one of another class, so callers need a single test
// for both.
template <class T>
T* As(wxWindow* window) {
  return dynamic_cast<T*>(window);
}
}  // namespace

TemplateDialog::TemplateDialog(wxWindow* parent, const DialogTemplate& dialogTemplate)
    : wxDialog(parent, wxID_ANY, Translated(dialogTemplate.caption), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      timer_(this, 1) {
  // The font comes first: the unit sizes below are measured in it, and the controls are placed by
  // them.
  SetFont(wxFont(dialogTemplate.pointSize, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                 kDialogFace));
  // A horizontal unit is a quarter of the average character width. A font with narrow Latin but
  // wide Japanese characters would make that too small: with 8 and 13 pixels, 8 / 4 is 2 but 13 /
  // 5.5 is about 2.36, and the larger is used.
  pixelsPerUnitX_ = std::max(GetCharWidth() / 4.0, GetTextExtent(wxString::FromUTF8("国")).x / 5.5);
  pixelsPerUnitY_ = GetCharHeight() / 8.0;
  // Carries the latest label and the open radio group from one control to the next, so template
  // order decides which edit gets which label.
  BuildState state;
  for (const ControlTemplate& control : dialogTemplate.controls) CreateControl(control, state);
  // The window grows when a control outgrew it, with a margin beyond it.
  wxSize client = DialogUnitsToPixels(wxSize(dialogTemplate.width, dialogTemplate.height));
  const wxSize margin = DialogUnitsToPixels(wxSize(7, 7));
  for (const wxWindow* window : templateOrder_) {
    const wxRect box = window->GetRect();
    if (box.width == 0 || box.height == 0) continue;
    // GetRight is the last pixel inside the box: at x 100 and width 50 it is 149, so the control
    // needs a client width of 150 before the margin.
    if (box.GetRight() >= client.x) client.x = box.GetRight() + 1 + margin.x;
    if (box.GetBottom() >= client.y) client.y = box.GetBottom() + 1 + margin.y;
  }
  SetClientSize(client);
  // Must follow SetClientSize, because it takes the frame's thickness from the difference between
  // window and client size.
  FitWorkArea(client);
  // Turns off wx's own handling of Escape and the affirmative button, leaving closing to the
  // handlers below.
  SetEscapeId(wxID_NONE);
  SetAffirmativeId(wxID_NONE);

  // Buttons and check boxes share one handler, which tells them apart by control number.
  Bind(wxEVT_BUTTON, &TemplateDialog::OnCommandButton, this);
  Bind(wxEVT_CHECKBOX, &TemplateDialog::OnCommandButton, this);
  Bind(wxEVT_TEXT, &TemplateDialog::OnCommandText, this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (timerHandler_) timerHandler_();
  });
  // The close box and Escape call EndDialog directly, so a click handler registered for Cancel
  // does not run for them.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndDialog(wxID_CANCEL); });
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
      EndDialog(wxID_CANCEL);
    } else {
      // Without Skip the other keys would stop here and never reach the focused control.
      event.Skip();
    }
  });
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
    // Until InstallAboutItem gives a text there is no menu to show.
    if (aboutItemText_.empty()) return;
    wxMenu menu;
    menu.Append(kAboutCommand, aboutItemText_);
    PopupMenu(&menu);
  });
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent&) {
        if (aboutHandler_) aboutHandler_();
      },
      kAboutCommand);
}

TemplateDialog::~TemplateDialog() {
  timer_.Stop();
}

namespace {
// Screen readers announce an edit by the static text in front of it.
void LabelEdit(wxWindow* label, wxWindow* edit) {
  // Also lets the label's mnemonic key move the focus to the edit.
  gtk_label_set_mnemonic_widget(GTK_LABEL(label->GetHandle()), edit->GetHandle());
  AtkObject* labelObject = gtk_widget_get_accessible(label->GetHandle());
  AtkObject* editObject = gtk_widget_get_accessible(edit->GetHandle());
  atk_object_add_relationship(editObject, ATK_RELATION_LABELLED_BY, labelObject);
  atk_object_add_relationship(labelObject, ATK_RELATION_LABEL_FOR, editObject);
  atk_object_set_name(editObject, gtk_label_get_text(GTK_LABEL(label->GetHandle())));
}
}  // namespace

// Creates one control as a child of the dialog, which then owns it, and files it in the lookup
// map, the layout order and, if asked, the tab stops. The pointers kept in those are not owning.
void TemplateDialog::CreateControl(const ControlTemplate& control, BuildState& state) {
  std::optional<int>& lastRadioGroup = state.radioGroup;
  wxPoint pos = DialogUnitsToPixels(wxPoint(control.x, control.y));
  wxSize size = DialogUnitsToPixels(wxSize(control.width, control.height));
  int id = control.id == kUnnumbered ? wxID_ANY : control.id;
  const wxString text = Translated(control.text);
  wxWindow* window = nullptr;
  switch (control.kind) {
    case ControlKind::kStaticText: {
      auto* label = new wxStaticText(this, id, wxString(), pos, size, wxST_NO_AUTORESIZE);
      // SetLabelText shows '&' as it is; given to the constructor, it would mark a mnemonic.
      label->SetLabelText(text);
      // The layout was measured for a narrower Japanese font: a label keeps
      // its place but is never cut short.
      label->SetSize(wxSize(std::max(size.x, label->GetBestSize().x), size.y));
      window = label;
      state.lastLabel = label;
      // A static text ends the radio group, so a radio after it starts a new one even without
      // kGroupStart.
      lastRadioGroup.reset();
      break;
    }
    case ControlKind::kPushButton:
    case ControlKind::kDefaultButton: {
      auto* button = new wxButton(this, id, text, pos, size);
      if (control.kind == ControlKind::kDefaultButton) button->SetDefault();
      window = button;
      break;
    }
    case ControlKind::kCheckBox:
      window = new wxCheckBox(this, id, text, pos, size);
      break;
    case ControlKind::kRadioButton: {
      // GTK keeps one radio of a group ticked; a hidden member stands for
      // "none ticked".
      if ((control.style & kGroupStart) || !lastRadioGroup) {
        auto* none = new wxRadioButton(this, wxID_ANY, wxString(), pos, wxSize(0, 0), wxRB_GROUP);
        none->Hide();
        none->SetValue(true);
        // Only there for GTK's sake: screen readers are told to pass it over.
        atk_object_set_role(gtk_widget_get_accessible(none->GetHandle()), ATK_ROLE_REDUNDANT_OBJECT);
        // The group is known by the number of its first radio, under which the hidden member is
        // stored.
        lastRadioGroup = control.id;
        radioNoneOfGroup_[control.id] = none;
      }
      auto* radio = new wxRadioButton(this, id, text, pos, size);
      // Every radio finds its group's hidden member under its own number. With a group starting at
      // 5, radios 6 and 7 both copy the entry of 5, and SetTicked needs only the number it is
      // given.
      radioNoneOfGroup_[control.id] = radioNoneOfGroup_[*lastRadioGroup];
      // Connected to run after ordinary handlers, since OnRadioClicked reads the tick and needs
      // its final state.
      g_signal_connect_after(radio->GetHandle(), "clicked", G_CALLBACK(&TemplateDialog::OnRadioClicked),
                             this);
      window = radio;
      break;
    }
    case ControlKind::kEdit: {
      long style = wxTE_LEFT | ((control.style & kPassword) ? wxTE_PASSWORD : 0);
      window = new LimitedEdit(this, id, pos, size, style, (control.style & kDigitsOnly) != 0);
      // The latest label counts even if other controls stand between it and the edit.
      if (state.lastLabel) LabelEdit(state.lastLabel, window);
      break;
    }
    case ControlKind::kReportList:
      window = new ReportList(this, id, pos, size);
      break;
    case ControlKind::kIcon:
      // Starts without a picture; SetControlIcon supplies it later.
      window = new wxStaticBitmap(this, id, wxNullBitmap, pos, size);
      break;
  }
  if (control.kind == ControlKind::kPushButton || control.kind == ControlKind::kDefaultButton ||
      control.kind == ControlKind::kCheckBox || control.kind == ControlKind::kRadioButton) {
    // The layout was measured for the Japanese texts: a button whose text,
    // in whatever language, needs more room keeps its place and grows.
    const wxSize best = window->GetBestSize();
    if (best.x > size.x) window->SetSize(wxSize(best.x, size.y));
  }
  // Any other kind of control closes the radio group as well; static text has already done so in
  // its own case.
  if (control.kind != ControlKind::kRadioButton && control.kind != ControlKind::kStaticText)
    lastRadioGroup.reset();
  // Unnumbered controls cannot be looked up, but they still count in the layout below.
  if (control.id != kUnnumbered) controls_[control.id] = window;
  templateOrder_.push_back(window);
  if (control.style & kTabStop) tabStops_.push_back(window);
}

// A layout larger than the screen's work area (a large text scale on a small
// screen) would be cut off, OK and Cancel with it. Then the window takes the
// work area, the controls scroll, and OK and Cancel stand in a row below them.
// A layout that fits stays exactly as the template placed it.
void TemplateDialog::FitWorkArea(const wxSize& client) {
  const wxRect area = wxDisplay(this).GetClientArea();
  // What the window's border and title take up, so that the room left is for the client area. A
  // work area of 1280 by 720 with a frame of 10 by 40 leaves 1270 by 680.
  const wxSize frame = GetSize() - GetClientSize();
  const wxSize room(area.width - frame.x, area.height - frame.y);
  if (client.x <= room.x && client.y <= room.y) return;

  std::vector<wxWindow*> buttonRow;
  for (int id : {wxID_OK, wxID_CANCEL}) {
    // A template may lack either button; with neither, the row has no height and the scrolled part
    // takes the whole window.
    if (wxWindow* button = Control(id)) buttonRow.push_back(button);
  }
  const wxSize margin = DialogUnitsToPixels(wxSize(4, 4));
  int rowHeight = 0;
  int rowRight = 0;
  for (const wxWindow* button : buttonRow) {
    rowHeight = std::max(rowHeight, button->GetSize().y + 2 * margin.y);
    rowRight = std::max(rowRight, button->GetRect().GetRight() + 1);
  }
  const wxSize fitted(std::min(client.x, room.x), std::min(client.y, room.y));

  auto* scrolled = new wxScrolledWindow(this, wxID_ANY, wxPoint(0, 0), wxSize(fitted.x, fitted.y - rowHeight),
                                        wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL);
  wxSize content(0, 0);
  // A copy, because Reparent takes windows out of the dialog's own child list during the loop.
  const wxWindowList children = GetChildren();
  for (wxWindow* child : children) {
    if (child == scrolled || std::find(buttonRow.begin(), buttonRow.end(), child) != buttonRow.end())
      continue;
    const wxRect box = child->GetRect();
    child->Reparent(scrolled);
    // The scrolled window starts at 0, 0, so the old position, read before the move, keeps the
    // layout unchanged.
    child->Move(box.GetPosition());
    // The hidden radios have no area; they move with their group but add nothing to the scrolled
    // size.
    if (box.width > 0 && box.height > 0) {
      content.x = std::max(content.x, box.GetRight() + 1 + margin.x);
      content.y = std::max(content.y, box.GetBottom() + 1 + margin.y);
    }
  }
  scrolled->SetVirtualSize(content);
  scrolled->SetScrollRate(margin.x, margin.y);
  // The scrolled window was created last and would come after OK and Cancel in tab order, although
  // its controls stand above them.
  if (!GetChildren().empty() && GetChildren().GetFirst()->GetData() != scrolled)
    scrolled->MoveBeforeInTabOrder(GetChildren().GetFirst()->GetData());

  // The row keeps the buttons' order and spacing, right-aligned in the window.
  const int shift = std::min(0, fitted.x - margin.x - rowRight);
  // The shift is never to the right. With a fitted width of 600, a margin of 8 and the row ending
  // at 640 it is -48; with the row ending at 500 it is 0.
  for (wxWindow* button : buttonRow)
    button->Move(button->GetPosition().x + shift, fitted.y - rowHeight + margin.y);
  SetClientSize(fitted);
}

wxPoint TemplateDialog::DialogUnitsToPixels(const wxPoint& units) const {
  return wxPoint(wxRound(units.x * pixelsPerUnitX_), wxRound(units.y * pixelsPerUnitY_));
}

wxSize TemplateDialog::DialogUnitsToPixels(const wxSize& units) const {
  return wxSize(wxRound(units.x * pixelsPerUnitX_), wxRound(units.y * pixelsPerUnitY_));
}

int TemplateDialog::RunModal() {
  Initialise();
  // OnInitDialog may already have called EndDialog, for instance after a failure message; then the
  // window is never shown and that result is returned.
  if (result_) return *result_;
  FocusFirstTabStop();
  return ShowModal();
}

// GTK focuses nothing in a new dialog; the keyboard starts at the first
// enabled tab stop unless the initialisation chose a control itself.
void TemplateDialog::FocusFirstTabStop() {
  wxWindow* focused = FindFocus();
  // Focus on the dialog itself, or in another window, does not count as a choice made by the
  // initialisation.
  if (focused && focused != this && IsDescendant(focused)) return;
  for (wxWindow* window : tabStops_) {
    if (window->IsThisEnabled()) {
      window->SetFocus();
      return;
    }
  }
}

void TemplateDialog::Initialise() {
  if (initialised_) return;
  // Set before the call, so a nested Initialise from OnInitDialog returns at once.
  initialised_ = true;
  OnInitDialog();
}

// May be called before the dialog is shown: the result is kept for RunModal, and EndModal, which
// is valid only in a modal loop, is left out.
void TemplateDialog::EndDialog(int result) {
  result_ = result;
  timerStarted_ = false;
  timer_.Stop();
  if (IsModal()) EndModal(result);
}

wxWindow* TemplateDialog::Control(int id) const {
  auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

wxString TemplateDialog::ControlText(int id) const {
  wxWindow* window = Control(id);
  if (auto* edit = As<wxTextCtrl>(window)) return edit->GetValue();
  // Label text comes back without mnemonic marks, while GetLabel below returns a button's text
  // with them. A missing control gives an empty string.
  if (auto* label = As<wxStaticText>(window)) return label->GetLabelText();
  return window ? window->GetLabel() : wxString();
}

void TemplateDialog::SetControlText(int id, const wxString& text) {
  wxWindow* window = Control(id);
  if (auto* edit = As<LimitedEdit>(window)) {
    // Goes round the typing limit, which applies to user input only.
    edit->SetProgramText(text);
  } else if (auto* label = As<wxStaticText>(window)) {
    label->SetLabelText(text);
  } else if (window) {
    window->SetLabel(text);
  }
}

bool TemplateDialog::IsControlEnabled(int id) const {
  wxWindow* window = Control(id);
  return window && window->IsThisEnabled();
}

void TemplateDialog::EnableControl(int id, bool enable) {
  if (wxWindow* window = Control(id)) window->Enable(enable);
}

bool TemplateDialog::IsTicked(int id) const {
  wxWindow* window = Control(id);
  if (auto* box = As<wxCheckBox>(window)) return box->GetValue();
  if (auto* radio = As<wxRadioButton>(window)) return radio->GetValue();
  return false;
}

void TemplateDialog::SetTicked(int id, bool ticked) {
  wxWindow* window = Control(id);
  // Setting a radio makes GTK emit "clicked" as a user's click would; the flag keeps
  // OnRadioClicked from running handlers for it.
  programTicking_ = true;
  if (auto* box = As<wxCheckBox>(window)) {
    box->SetValue(ticked);
  } else if (auto* radio = As<wxRadioButton>(window)) {
    if (ticked) {
      radio->SetValue(true);
    } else if (radio->GetValue()) {
      // GTK does not let a group's ticked radio simply be cleared, so the hidden member is ticked
      // in its place. A radio already clear is left alone, or another's tick would be lost.
      radioNoneOfGroup_.at(id)->SetValue(true);
    }
  }
  programTicking_ = false;
}

void TemplateDialog::SetTypingLimit(int id, size_t units) {
  if (LimitedEdit* edit = Edit(id)) edit->SetTypingLimit(units);
}

size_t TemplateDialog::TypingLimit(int id) const {
  LimitedEdit* edit = Edit(id);
  // 0 also stands for a control that is missing or not an edit.
  return edit ? edit->TypingLimit() : 0;
}

void TemplateDialog::SetControlIcon(int id, const wxIcon& icon) {
  if (auto* image = As<wxStaticBitmap>(Control(id))) image->SetIcon(icon);
}

LimitedEdit* TemplateDialog::Edit(int id) const {
  return As<LimitedEdit>(Control(id));
}

ReportList* TemplateDialog::List(int id) const {
  return As<ReportList>(Control(id));
}

void TemplateDialog::OnClick(int id, Handler handler) {
  // One handler per number: a later one replaces the earlier.
  clickHandlers_[id] = std::move(handler);
}

void TemplateDialog::OnTextChange(int id, Handler handler) {
  textHandlers_[id] = std::move(handler);
}

namespace {
// Shared by all dialogs. It is read when a timer starts, so changing it neither stops a running
// timer nor starts a held one.
bool timersHeld = false;
}  // namespace

void TemplateDialog::HoldTimers(bool hold) {
  timersHeld = hold;
}

void TemplateDialog::StartRepeatingTimer(int milliseconds) {
  // Recorded even while timers are held, so the request itself can still be seen.
  timerStarted_ = true;
  if (!timersHeld) timer_.Start(milliseconds, wxTIMER_CONTINUOUS);
}

void TemplateDialog::InstallAboutItem(const wxString& itemText, Handler open) {
  aboutItemText_ = itemText;
  aboutHandler_ = std::move(open);
}

MessageAnswer TemplateDialog::ShowMessage(const wxString& text, MessageButtons buttons, MessageIcon icon) {
  // The qualifier is needed: without it the name would find this member, not the free function.
  return ui::ShowMessage(this, text, buttons, icon);
}

void TemplateDialog::CloseWithMessage(const wxString& text) {
  // Returns only when the user has closed the box, so the dialog stays behind the message until
  // then.
  ShowMessage(text);
  EndDialog(wxID_CANCEL);
}

// A registered handler replaces the default for OK and Cancel, so it must call EndDialog itself if
// the click is to close the dialog. Other numbers without a handler do nothing.
void TemplateDialog::DispatchClick(int id) {
  auto found = clickHandlers_.find(id);
  if (found != clickHandlers_.end()) {
    found->second();
  } else if (id == wxID_OK || id == wxID_CANCEL) {
    EndDialog(id);
  }
}

void TemplateDialog::OnCommandButton(wxCommandEvent& event) {
  DispatchClick(event.GetId());
}

void TemplateDialog::OnCommandText(wxCommandEvent& event) {
  auto found = textHandlers_.find(event.GetId());
  if (found != textHandlers_.end()) found->second();
}

void TemplateDialog::OnRadioClicked(void* widget, void* self) {
  auto* dialog = static_cast<TemplateDialog*>(self);
  // GTK also "clicks" the radio that a click unticks; only the one that ends
  // up ticked was clicked by the user.
  if (dialog->programTicking_ || !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget))) return;
  // GTK hands over only the widget, so the number is found by comparing handles. A radio without a
  // number is not in the map and its click goes no further.
  for (const auto& [id, window] : dialog->controls_) {
    if (window->GetHandle() == widget) {
      dialog->DispatchClick(id);
      return;
    }
  }
}

}  // namespace ui
