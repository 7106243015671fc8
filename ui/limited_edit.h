// A single-line edit whose typing limit counts UTF-16 units and applies to
// the user's input only. GTK's own maximum length refuses program-set text
// that is too long, so the limit is enforced on GTK's insertion signal, which
// every kind of user input passes through (keys, paste, input methods).
#pragma once

#include <wx/textctrl.h>

#include "ui/typing_limit.h"

namespace ui {

class LimitedEdit : public wxTextCtrl {
 public:
  LimitedEdit(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style, bool digitsOnly);

  void SetTypingLimit(size_t units) { rule_.limitUnits = units; }
  size_t TypingLimit() const { return rule_.limitUnits; }
  bool DigitsOnly() const { return rule_.digitsOnly; }

  // Sets the text whatever its length and raises exactly one change notice.
  void SetProgramText(const wxString& text);

  // Inserts at the caret as the user's input would (used by tests).
  void InsertAsUser(const wxString& text);

 private:
  static void OnInsertText(void* editable, const char* text, int length, int* position, void* self);

  TypingRule rule_;
  bool programSetting_ = false;
};

}  // namespace ui
