// The class a program's windows carry (WM_CLASS on X11, the application id
// on Wayland): the name of its desktop entry, so that docks and task
// switchers tie its windows to the entry.
#pragma once

namespace ui {

// Call once the toolkit is up and before the first window exists.
void UseWindowClass(const char* desktopEntryId);

}  // namespace ui
