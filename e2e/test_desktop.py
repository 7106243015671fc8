"""The programs on a desktop: windows that carry their desktop entry's class
(on Wayland: their application id), and a main dialog that fits a small
screen at a large scale (on Wayland: an output of 1366x768 at scale 2, which
scripts/wayland-session.sh gives this suite)."""

import json
import os
import re
import subprocess

import pyatspi

from orsel_e2e import WAYLAND, SystemTest, descendants, role, sway_windows, wait_for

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
    if WAYLAND:
        # One id where X11 has instance and class.
        app_id = next(w.get("app_id") for w in sway_windows() if str(w["id"]) == window_id)
        return [app_id, app_id]
    out = subprocess.run(["xprop", "-id", window_id, "WM_CLASS"], capture_output=True, text=True,
                         check=True).stdout
    return re.findall(r'"([^"]*)"', out)


def geometry(window_id):
    if WAYLAND:
        # The program's own surface. The compositor draws its title bar and
        # border around it, of a size no client is told: sway puts them off
        # the output when the surface takes all of it.
        rect = next(w["window_rect"] for w in sway_windows() if str(w["id"]) == window_id)
        window = next(w["rect"] for w in sway_windows() if str(w["id"]) == window_id)
        return window["x"] + rect["x"], window["y"] + rect["y"], rect["width"], rect["height"]
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window_id], capture_output=True,
                         text=True, check=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def screen_size():
    """The screen as the window's place is given: on X11 in device pixels, on
    Wayland in the output's logical ones."""
    if WAYLAND:
        outputs = json.loads(subprocess.run(["swaymsg", "-r", "-t", "get_outputs"], capture_output=True,
                                            text=True, check=True).stdout)
        (output,) = outputs
        mode = output["current_mode"]
        assert (mode["width"], mode["height"], output["scale"]) == (1366, 768, 2.0), output
        return output["rect"]["width"], output["rect"]["height"]
    screen = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True,
                            check=True).stdout.split()
    assert (int(screen[0]), int(screen[1])) == (1280, 1024), screen
    return int(screen[0]), int(screen[1])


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
        screen_width, screen_height = screen_size()
        program, window = self.start_on_a_drive("Settings", **({} if WAYLAND else {"GDK_SCALE": "2"}))
        window_id = wait_for(lambda: self.session._window_id(program, TITLES["Settings"]), "the window of Settings")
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
