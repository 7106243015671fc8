/*
 * Holds user input to a limit by stepping in before GTK inserts text. OnInsertText measures the
 * insertion, lets it pass whole, or stops it and inserts the part that fits. One flag marks
 * insertions the program makes itself, which the handler leaves alone.
 */
#include "ui/limited_edit.h"

#include <gtk/gtk.h>

#include "ui/utf16.h"

namespace ui {

LimitedEdit::LimitedEdit(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                         bool digitsOnly)
    : wxTextCtrl(parent, id, wxString(), pos, size, style) {
  rule_.digitsOnly = digitsOnly;
  g_signal_connect(GetHandle(), "insert-text", G_CALLBACK(&LimitedEdit::OnInsertText), this);
}

void LimitedEdit::SetProgramText(const wxString& text) {
  // SetValue reaches the same GTK signal as typing, so without the flag a long program text would
  // be cut.
  programSetting_ = true;
  SetValue(text);
  programSetting_ = false;
}

void LimitedEdit::InsertAsUser(const wxString& text) {
  auto* editable = GTK_EDITABLE(GetHandle());
  int position = gtk_editable_get_position(editable);
  wxScopedCharBuffer utf8 = text.utf8_str();
  // GTK takes the length in bytes but the position in characters, and moves the position past the
  // inserted text.
  gtk_editable_insert_text(editable, utf8.data(), static_cast<int>(utf8.length()), &position);
  gtk_editable_set_position(editable, position);
}

void LimitedEdit::OnInsertText(void* editable, const char* text, int length, int* position, void* self) {
  auto* edit = static_cast<LimitedEdit*>(self);
  if (edit->programSetting_) return;
  // A negative length means the text is null-terminated.
  wxString inserted = wxString::FromUTF8(text, length < 0 ? strlen(text) : static_cast<size_t>(length));
  std::u16string units = ToUtf16(inserted);
  size_t accepted = AcceptedInsertUnits(edit->rule_, Utf16Length(edit->GetValue()), units);
  if (accepted == units.size()) return;
  g_signal_stop_emission_by_name(editable, "insert-text");
  if (accepted == 0) return;
  // Insert the part that fits; the guard lets this nested insertion through.
  const wxString fitting = FromUtf16(std::u16string_view(units).substr(0, accepted));
  const wxScopedCharBuffer part = fitting.utf8_str();
  edit->programSetting_ = true;
  // Handing on GTK's own position pointer leaves the insertion point after the part that went in.
  gtk_editable_insert_text(GTK_EDITABLE(editable), part.data(), static_cast<int>(part.length()), position);
  edit->programSetting_ = false;
}

}  // namespace ui
