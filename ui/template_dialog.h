// Base of every dialog: builds the controls of a template, finds them by
// number, dispatches their events to one handler each and runs the dialog
// modally after an initialisation that may end it before it is ever shown.
#pragma once

#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "ui/dialog_template.h"
#include "ui/message_box.h"

class wxRadioButton;

namespace ui {

class LimitedEdit;
class ReportList;

// Command number of the About item.
inline constexpr int kAboutCommand = 16;

class TemplateDialog : public wxDialog {
 public:
  TemplateDialog(wxWindow* parent, const DialogTemplate& dialogTemplate);
  ~TemplateDialog() override;

  // Initialises, then shows the dialog modally unless the initialisation
  // already ended it. Returns wxID_OK or wxID_CANCEL.
  int RunModal();
  // Runs the initialisation once (tests call it without showing the dialog).
  void Initialise();
  // Ends the dialog: at once when modal, else remembered for RunModal.
  void EndDialog(int result);
  std::optional<int> Result() const { return result_; }

  // Dialog units, measured so the Japanese texts of the layouts fit: a
  // full-width character spans 5.5 units across (the narrowest the layouts
  // give one) and a line of text 8 units down.
  wxPoint DialogUnitsToPixels(const wxPoint& units) const;
  wxSize DialogUnitsToPixels(const wxSize& units) const;

  wxWindow* Control(int id) const;
  // Every control of the template, numbered or not, in template order.
  const std::vector<wxWindow*>& ControlsInTemplateOrder() const { return templateOrder_; }
  wxString ControlText(int id) const;
  // Edits raise exactly one change notice, as typing does; the typing limit
  // never cuts text set here.
  void SetControlText(int id, const wxString& text);
  bool IsControlEnabled(int id) const;
  void EnableControl(int id, bool enable = true);
  bool IsTicked(int id) const;
  void SetTicked(int id, bool ticked);
  void SetTypingLimit(int id, size_t units);
  size_t TypingLimit(int id) const;  // 0 when the control has none
  void SetControlIcon(int id, const wxIcon& icon);
  LimitedEdit* Edit(int id) const;
  ReportList* List(int id) const;

  bool IsTimerRunning() const { return timerStarted_; }
  // In-process tests tick by hand (ui::testing::Tick): a held timer counts as
  // started but never fires, so a slow run adds no ticks of its own.
  static void HoldTimers(bool hold);

 protected:
  virtual void OnInitDialog() {}

  using Handler = std::function<void()>;
  void OnClick(int id, Handler handler);  // push button, check box, radio button
  void OnTextChange(int id, Handler handler);
  void OnTimer(Handler handler) { timerHandler_ = std::move(handler); }
  template <class Dialog>
  void OnClick(int id, void (Dialog::*method)()) {
    OnClick(id, [this, method] { (static_cast<Dialog*>(this)->*method)(); });
  }
  template <class Dialog>
  void OnTextChange(int id, void (Dialog::*method)()) {
    OnTextChange(id, [this, method] { (static_cast<Dialog*>(this)->*method)(); });
  }
  template <class Dialog>
  void OnTimer(void (Dialog::*method)()) {
    OnTimer([this, method] { (static_cast<Dialog*>(this)->*method)(); });
  }

  void StartRepeatingTimer(int milliseconds);
  // Offers `itemText` in the dialog's context menu (right click, Menu key);
  // choosing it runs `open`.
  void InstallAboutItem(const wxString& itemText, Handler open);

  MessageAnswer ShowMessage(const wxString& text, MessageButtons buttons = MessageButtons::kOk,
                            MessageIcon icon = MessageIcon::kDefault);
  // A warning box, then the dialog ends with wxID_CANCEL.
  void CloseWithMessage(const wxString& text);

 private:
  struct BuildState {
    std::optional<int> radioGroup;  // first radio of the group being built
    wxWindow* lastLabel = nullptr;  // static text in front of the next edit
  };
  void CreateControl(const ControlTemplate& control, BuildState& state);
  void DispatchClick(int id);
  void OnCommandButton(wxCommandEvent& event);
  void OnCommandText(wxCommandEvent& event);
  static void OnRadioClicked(void* widget, void* self);

  void FocusFirstTabStop();
  void FitWorkArea(const wxSize& client);

  double pixelsPerUnitX_ = 1;
  double pixelsPerUnitY_ = 1;
  std::map<int, wxWindow*> controls_;
  std::vector<wxWindow*> templateOrder_;
  std::vector<wxWindow*> tabStops_;  // template order
  std::map<int, Handler> clickHandlers_;
  std::map<int, Handler> textHandlers_;
  std::map<int, wxRadioButton*> radioNoneOfGroup_;  // hidden member ticked when no radio is
  Handler timerHandler_;
  Handler aboutHandler_;
  wxString aboutItemText_;
  wxTimer timer_;
  bool timerStarted_ = false;
  std::optional<int> result_;
  bool initialised_ = false;
  bool programTicking_ = false;
};

}  // namespace ui
