// Test entry for dialog tests: a real wx application on the display (Xvfb,
// or a headless Wayland compositor), wx assertions reported as test failures.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

#include "ui/template_dialog.h"

namespace {

class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_str().data(), line) << "wx assertion in " << func.utf8_str().data() << ": "
                                               << cond.utf8_str().data() << " " << msg.utf8_str().data();
}

}  // namespace

// The desktop places every window: on Wayland a client cannot place one at
// all, so a window placed by coordinates, by our code or by wx on its behalf,
// would stand where the compositor puts it instead. Any such request fails
// the test that made it. wx asks for the place a window already has as it
// hides it (so that it comes back there): that is no placing. This
// definition takes the toolkit's place (the executable exports it, see
// orsel_add_test) and passes the call on.
extern "C" void gtk_window_move(GtkWindow* window, gint x, gint y) {  // NOLINT(readability-identifier-naming)
  gint currentX = 0;
  gint currentY = 0;
  gtk_window_get_position(window, &currentX, &currentY);
  if (x != currentX || y != currentY) {
    const gchar* title = gtk_window_get_title(window);
    ADD_FAILURE() << "window '" << (title ? title : "") << "' placed at " << x << "," << y << " from "
                  << currentX << "," << currentY;
  }
  using Move = void (*)(GtkWindow*, gint, gint);
  static const auto kToolkitMove = reinterpret_cast<Move>(dlsym(RTLD_NEXT, "gtk_window_move"));
  if (kToolkitMove != nullptr) kToolkitMove(window, x, y);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  wxApp::SetInstance(new TestApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "cannot start the GUI: is there an X display?\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  wxSetAssertHandler(FailOnAssert);
  ui::TemplateDialog::HoldTimers(true);
  int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
