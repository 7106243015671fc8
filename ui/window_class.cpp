#include "ui/window_class.h"

#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace ui {

namespace {

gchar* windowClass = nullptr;

// wx on GTK gives top-level windows a class of its own making, and the
// toolkit takes no other once the window exists: ours goes on the X window
// as it is realised, before it is ever mapped.
gboolean SetClassOnRealize(GSignalInvocationHint*, guint, const GValue* parameters, gpointer) {
  auto* widget = static_cast<GObject*>(g_value_get_object(&parameters[0]));
  if (!GTK_IS_WINDOW(widget)) return TRUE;
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(widget));
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return TRUE;
  XClassHint hint{windowClass, windowClass};
  XSetClassHint(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), &hint);
  return TRUE;
}

}  // namespace

void UseWindowClass(const char* desktopEntryId) {
  // Wayland takes the application id from the program name.
  g_set_prgname(desktopEntryId);
  if (windowClass == nullptr) {
    g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, SetClassOnRealize, nullptr,
                               nullptr);
  }
  g_free(windowClass);
  windowClass = g_strdup(desktopEntryId);
}

}  // namespace ui
