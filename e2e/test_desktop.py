"""The programs on a desktop: windows that carry their desktop entry's class,
and a main dialog that fits a small screen at a large scale."""

import os
import re
import subprocess

import pyatspi

from orsel_e2e import SystemTest, descendants, role, wait_for

PACKAGING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging")
TITLES = {"Settings": "Orsel設定", "Auth": "Orselパスワード認証"}
ENTRIES = {"Settings": "orsel-settings", "Auth": "orsel-auth"}


def entry_keys(entry_id):
    keys = {}
    with open(os.path.join(PACKAGING, entry_id + ".desktop.in"), encoding="utf-8") as entry:
        for line in entry:
            if line.startswith("[") and keys:
                break
            if "=" in line:
                name, value = line.rstrip("\n").split("=", 1)
                keys[name] = value
    return keys


def window_class(window_id):
    out = subprocess.run(["xprop", "-id", window_id, "WM_CLASS"], capture_output=True, text=True,
                         check=True).stdout
    return re.findall(r'"([^"]*)"', out)


def geometry(window_id):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window_id], capture_output=True,
                         text=True, check=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def extents(accessible):
    return accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


class DesktopTest(SystemTest):
    def start_on_a_drive(self, name, **env):
        s = self.session
        s.vdrive("create", "--clock-valid", "drive")
        if name == "Auth":
            s.vdrive("set", "drive", "--lock-state", "3")
        program = s.start(name, **env)
        window = program.window(TITLES[name])
        return program, window

    def test_each_window_carries_the_class_its_desktop_entry_names(self):
        for name, entry_id in ENTRIES.items():
            with self.subTest(program=name):
                keys = entry_keys(entry_id)
                self.assertEqual(keys.get("StartupWMClass"), entry_id)
                program, _ = self.start_on_a_drive(name)
                window_id = wait_for(lambda: self.session._window_id(program, TITLES[name]),
                                     f"the X window of {name}")
                # Instance and class both: docks match either.
                self.assertEqual(window_class(window_id), [entry_id, entry_id])
                program.stop()
                self.session.vdrive("remove", "drive")

    def test_at_scale_2_the_main_dialog_fits_the_screen_with_every_button_inside(self):
        screen = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True,
                                check=True).stdout.split()
        screen_width, screen_height = int(screen[0]), int(screen[1])
        self.assertEqual((screen_width, screen_height), (1280, 1024))
        program, window = self.start_on_a_drive("Settings", GDK_SCALE="2")
        window_id = wait_for(lambda: self.session._window_id(program, TITLES["Settings"]), "the X window of Settings")
        x, y, width, height = geometry(window_id)
        self.assertTrue(0 <= x and x + width <= screen_width and 0 <= y and y + height <= screen_height,
                        f"window at {x},{y} {width}x{height} on a {screen_width}x{screen_height} screen")
        # In the toolkit's own units, every button lies inside the window.
        wx, wy, ww, wh = extents(window)
        buttons = [a for a in descendants(window) if role(a) == "push button"]
        names = {b.name for b in buttons}
        self.assertTrue({"OK", "キャンセル"} <= names, names)
        for button in buttons:
            bx, by, bw, bh = extents(button)
            self.assertTrue(wx <= bx and bx + bw <= wx + ww and wy <= by and by + bh <= wy + wh,
                            f"button {button.name!r} at {bx},{by} {bw}x{bh} outside {wx},{wy} {ww}x{wh}")
        # OK is reachable and still ends the dialog.
        next(b for b in buttons if b.name == "キャンセル").queryAction().doAction(0)
        self.assertTrue(program.ended(), "Settings did not close after Cancel")
