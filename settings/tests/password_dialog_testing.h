// Shared by the password dialog tests: dialogs opened as their caller opens
// them.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <memory>
#include <string>
#include <type_traits>

#include "device/secret_text.h"
#include "ui/template_dialog.h"
#include "ui/utf16.h"

namespace settings::testing {

struct DestroyDialog {
  void operator()(wxDialog* dialog) const { dialog->Destroy(); }
};
template <class Dialog>
using DialogPtr = std::unique_ptr<Dialog, DestroyDialog>;

inline orsel::SecretText Secret(const wxString& text) {
  return orsel::SecretText(ui::ToUtf16(text));
}

// What a password member holds, as the edits show it.
inline wxString Held(const orsel::SecretText& secret) {
  return ui::FromUtf16(secret.View());
}

// A caller's password text goes in as the secret the main dialog holds.
template <class Arg>
decltype(auto) AsArgument(const Arg& arg) {
  if constexpr (std::is_same_v<Arg, wxString>) {
    return Secret(arg);
  } else {
    return (arg);
  }
}

// Constructed and initialised, not shown.
template <class Dialog, class... Args>
DialogPtr<Dialog> Opened(const Args&... args) {
  DialogPtr<Dialog> dialog(new Dialog(nullptr, AsArgument(args)...));
  dialog->Initialise();
  return dialog;
}

// The control that has the keyboard focus once the dialog is on screen: the
// first inside the dialog, however slow the display (a minute at most).
inline wxWindow* FocusOnceShown(wxDialog& dialog) {
  dialog.Show();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  wxWindow* focus = nullptr;
  while (std::chrono::steady_clock::now() < deadline) {
    wxTheApp->Yield(true);
    focus = wxWindow::FindFocus();
    if (focus != nullptr && wxGetTopLevelParent(focus) == &dialog) break;
    wxMilliSleep(10);
  }
  dialog.Hide();
  return focus;
}

inline wxString Text(const std::string& utf8) {
  return ui::FromUtf8(utf8);
}

inline wxString Repeated(char ch, size_t count) {
  return wxString(ch, count);
}

}  // namespace settings::testing
