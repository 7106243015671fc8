"""Drives the real Settings and Auth from outside their processes.

Controls are found through the accessibility tree (AT-SPI), the same one a
screen reader reads; input goes through the X server with xdotool (keys and
mouse), as a user's would. On Wayland (ORSEL_E2E_WAYLAND=1, under sway) a
button is pressed through its accessible action, windows are found in the
compositor's tree (swaymsg), and there is no keyboard (docs/wayland-notes.md).
The drive is a virtual drive, checked with `orsel-vdrive show --json`.
"""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import pyatspi

# Generous: a sanitizer build on a busy machine starts a program in seconds;
# a wait that succeeds returns as soon as its condition holds.
TIMEOUT = 90.0
# The drives' notion of now (seconds since 1970) for every program and the
# tool: it stands still, so the time left reads the same however slow the run.
DRIVE_NOW = 1797408000
WAYLAND = os.environ.get("ORSEL_E2E_WAYLAND") == "1"


def wait_for(predicate, what, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.1)


def holds_within(predicate, timeout):
    """Whether `predicate` comes to hold within `timeout` seconds."""
    try:
        wait_for(predicate, "", timeout)
        return True
    except AssertionError:
        return False


def role(accessible):
    try:
        return accessible.getRoleName()
    except Exception:
        return ""


def descendants(root):
    try:
        children = list(root)
    except Exception:
        return
    for child in children:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def sway_tree():
    """The compositor's tree of outputs, workspaces and windows."""
    return json.loads(subprocess.run(["swaymsg", "-r", "-t", "get_tree"], capture_output=True, text=True,
                                     check=True).stdout)


def sway_windows(node=None):
    """Every window in the compositor's tree (tiled or floating)."""
    node = sway_tree() if node is None else node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        if child.get("pid") is not None:
            yield child
        yield from sway_windows(child)


def no_keyboard_on_wayland():
    if WAYLAND:
        raise unittest.SkipTest("no keys reach the programs on the headless compositor (docs/wayland-notes.md)")


def box_content(window):
    """What a message box shows inside its frame. On Wayland GTK draws the
    box's title bar itself: a first child holding one label, the caption."""
    children = [child for child in window if child is not None]
    if WAYLAND and children and role(children[0]) == "filler":
        inner = [child for child in children[0] if child is not None]
        if len(inner) == 1 and role(inner[0]) == "label":
            children = children[1:]
    for child in children:
        yield child
        yield from descendants(child)


def states(accessible):
    return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}


class Program:
    """One running program and its accessible application."""

    def __init__(self, session, name, command, env):
        self.session = session
        self.name = name
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def windows(self):
        app = self.application()
        if app is None:
            return []
        result = []
        for child in app:
            try:
                if child is not None and "showing" in states(child):
                    result.append(child)
            except Exception:
                continue
        return result

    def window(self, title):
        def find():
            return next((w for w in self.windows() if w.name == title), None)

        try:
            return wait_for(find, f"window {title!r} of {self.name}")
        except AssertionError:
            app = self.application()
            seen = [(role(w), w.name, sorted(states(w))) for w in (app or [])]
            ended = self.process.poll()
            detail = f"exit status {ended}, output {self.output()!r}" if ended is not None else "running"
            raise AssertionError(f"no window {title!r} of {self.name} ({detail}); windows: {seen}") from None

    def message_box(self):
        """The open message box: (window, its text)."""

        def find():
            for window in self.windows():
                if role(window) == "alert":
                    labels = [a.name for a in box_content(window) if role(a) == "label" and a.name]
                    if labels:
                        return window, "\n".join(labels)
            return None

        return wait_for(find, f"a message box of {self.name}")

    def control(self, window, role_name, name):
        def find():
            for accessible in descendants(window):
                if role(accessible) == role_name and accessible.name == name:
                    return accessible
            return None

        return wait_for(find, f"{role_name} {name!r}")

    def focused(self):
        for window in self.windows():
            for accessible in descendants(window):
                try:
                    if "focused" in states(accessible):
                        return accessible
                except Exception:
                    continue
        return None

    def ended(self, timeout=TIMEOUT):
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return False
        return True

    def output(self):
        return self.process.stdout.read().decode(errors="replace") if self.process.stdout else ""

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Session:
    """A temporary drive folder, the programs' paths and the input devices."""

    def __init__(self):
        self.bin = {name: os.environ[var] for name, var in
                    (("Settings", "ORSEL_E2E_SETTINGS"), ("Auth", "ORSEL_E2E_AUTH"), ("vdrive", "ORSEL_E2E_VDRIVE"))}
        self.dir = tempfile.mkdtemp(prefix="orsel-e2e-")
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)
        # A drive folder of its own keeps the single-copy lock of Settings
        # apart from any other copy on this machine.
        self.env = dict(os.environ, ORSEL_VDRIVE_DIR=os.path.join(self.dir, "drives"), HOME=self.home,
                        GTK_MODULES="gail:atk-bridge", NO_AT_BRIDGE="0", LANG="C.UTF-8",
                        ORSEL_VDRIVE_NOW=str(DRIVE_NOW))
        # The programs speak Japanese unless a test asks for another language.
        for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
            self.env.pop(name, None)
        self.programs = []

    def close(self):
        for program in self.programs:
            program.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    def environment(self, changes):
        """The session's environment with `changes`; a change to None removes the variable."""
        env = dict(self.env)
        for name, value in changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env

    def vdrive(self, *args, **env_changes):
        return subprocess.run([self.bin["vdrive"], *args], env=self.environment(env_changes), check=True,
                              capture_output=True, text=True).stdout

    def drive(self, name):
        return json.loads(self.vdrive("show", name, "--json"))

    def start(self, name, as_user=None, path=None, **env_changes):
        """Starts a program (from `path` when given: a copy under another
        name), with changes to the session's environment, as another user (an
        account entry) when root."""
        command = [path or self.bin[name]]
        if as_user is not None:
            command = ["setpriv", f"--reuid={as_user.pw_uid}", f"--regid={as_user.pw_gid}", "--clear-groups",
                       *command]
        program = Program(self, name, command, self.environment(env_changes))
        self.programs.append(program)
        return program

    # Input, as the X server delivers a user's keys and clicks.
    @staticmethod
    def xdotool(*args):
        subprocess.run(["xdotool", *args], check=True, capture_output=True)

    def click(self, accessible):
        wait_for(lambda: "enabled" in states(accessible), f"{accessible.name!r} enabled")
        if WAYLAND:
            # Only for what opens no modal loop (a box's buttons, a dialog's
            # Cancel): the action returns once the program has done what the
            # click does.
            accessible.queryAction().doAction(0)
            time.sleep(0.3)
            return
        # A box just shown may still be placed over its parent: click where
        # the button has come to rest, not where it first stood.
        extents = wait_for(lambda: self._resting_extents(accessible), f"{accessible.name!r} at rest")
        x, y, width, height = extents
        self.xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2))
        self.xdotool("click", "1")
        time.sleep(0.3)

    @staticmethod
    def _resting_extents(accessible):
        first = tuple(accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
        time.sleep(0.2)
        second = tuple(accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
        return second if first == second and second[2] > 0 and second[3] > 0 else None

    def focus_window(self, program, title):
        no_keyboard_on_wayland()
        window_id = wait_for(lambda: self._window_id(program, title), f"X window {title!r}")
        self.xdotool("windowfocus", window_id)
        # The toolkit then gives the focus to a control of the window; keys
        # and Tab go on from there once it has.
        self._settles(lambda: program.focused() is not None, TIMEOUT)

    @staticmethod
    def _window_id(program, title):
        if WAYLAND:
            return next((str(w["id"]) for w in sway_windows()
                         if w["pid"] == program.process.pid and w.get("name") == title), None)
        # Searching by name misses UTF-8 titles; the program's own windows are few.
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid)],
                               capture_output=True, text=True).stdout.split()
        for window_id in reversed(found):
            name = subprocess.run(["xdotool", "getwindowname", window_id], capture_output=True, text=True).stdout
            if name.strip() == title:
                return window_id
        return None

    def type(self, text):
        no_keyboard_on_wayland()
        self.xdotool("type", "--delay", "40", text)
        time.sleep(0.2)

    def type_into(self, field, text, attempts=3):
        """Types into the focused `field` and checks what arrived (a password
        field shows one mask character per character typed); a key the X
        server dropped is typed again."""

        def arrived():
            content = field.queryText()
            count = content.characterCount
            if role(field) == "password text":
                return count == len(text)
            return content.getText(0, count) == text

        for _ in range(attempts):
            self.type(text)
            if self._settles(arrived):
                return
            self.key("ctrl+a", "BackSpace")
        raise AssertionError(f"could not type into {field.name!r}")

    @staticmethod
    def _settles(check, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if check():
                return True
            time.sleep(0.1)
        return False

    def key(self, *keys):
        no_keyboard_on_wayland()
        for key in keys:
            self.xdotool("key", key)
            time.sleep(0.15)

    def fill_set_password_dialog(self, program, password, retry_limit,
                                 texts=("パスワード設定", "パスワード", "パスワード(確認)", "パスワード認証失敗制限回数")):
        """Types the password twice and the limit into the open "パスワード設定"
        dialog with the keyboard alone (Tab between the edits, Enter for OK).
        `texts`: the dialog's caption and its three labels as shown."""
        caption, password_label, confirm_label, limit_label = texts
        dialog = program.window(caption)
        self.focus_window(program, caption)
        for label in (password_label, confirm_label):
            self.type_into(program.control(dialog, "password text", label), password)
            self.key("Tab")
        self.type_into(program.control(dialog, "text", limit_label), retry_limit)
        self.key("Return")
        wait_for(lambda: dialog not in program.windows(), "the password dialog to close")

    def fill_change_password_dialog(self, program, current, new, retry_limit,
                                    texts=("パスワード変更", "現在のパスワード", "新しいパスワード",
                                           "新しいパスワード(確認)", "パスワード認証失敗制限回数")):
        """Types the current password, the new one twice and the limit into
        the open "パスワード変更" dialog (Tab between the edits, Enter for OK)
        and waits for it to close. `texts`: its caption and four labels as shown."""
        caption, current_label, new_label, confirm_label, limit_label = texts
        dialog = program.window(caption)
        self.focus_window(program, caption)
        for label, text in ((current_label, current), (new_label, new), (confirm_label, new)):
            self.type_into(program.control(dialog, "password text", label), text)
            self.key("Tab")
        self.type_into(program.control(dialog, "text", limit_label), retry_limit)
        self.key("Return")
        wait_for(lambda: dialog not in program.windows(), "the change dialog to close")

    def tab_to(self, program, role_name, name, limit=25):
        """Moves the keyboard focus with Tab alone until it is on the control.
        Each Tab is followed until the focus has moved, so that a slow program
        is not sent the next Tab before it took the last."""
        current = program.focused()
        for _ in range(limit):
            if role(current) == role_name and current.name == name:
                return current
            before = current
            self.key("Tab")

            def moved():
                now = program.focused()
                return now if now is not None and now != before else None

            left = f"{role(before)} {before.name!r}" if before is not None else "nowhere"
            current = wait_for(moved, f"the focus to move from {left}")
        raise AssertionError(f"Tab never reached {role_name} {name!r}")

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        command = ["grim", path] if WAYLAND else ["import", "-window", "root", path]
        subprocess.run(command, capture_output=True)


class SystemTest(unittest.TestCase):
    """A scenario with its own session and drive folder."""

    def setUp(self):
        self.session = Session()
        self.addCleanup(self.session.close)
        # Runs before the programs are stopped, so the picture shows the failure.
        self.addCleanup(self._screenshot_if_failed)

    def _screenshot_if_failed(self):
        outcome = getattr(self, "_outcome", None)
        result = getattr(outcome, "result", None)
        if result is None:
            return
        failed = {test.id() for test, _ in result.failures + result.errors}
        if self.id() in failed or not getattr(outcome, "success", True):
            shots = os.environ.get("ORSEL_E2E_SHOTS", "e2e-failures")
            self.session.screenshot(os.path.join(shots, self.id().rsplit(".", 1)[-1] + ".png"))

    def assert_box(self, program, kind, caption):
        """The open message box of `program` is an alert named after its kind,
        with the kind's icon at the dialog size left of its text, in a window
        captioned `caption`. Answers the box."""
        window, text = program.message_box()
        self.assertEqual(role(window), "alert")
        self.assertEqual(window.name, kind)
        icons = [a for a in descendants(window) if role(a) == "icon"]
        self.assertEqual(len(icons), 1, "one icon in the box")
        self.assertEqual(tuple(icons[0].queryImage().getImageSize()), (48, 48))
        icon_x, icon_y, icon_width, icon_height = icons[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        label = next(a for a in box_content(window) if role(a) == "label" and a.name)
        label_x, label_y, _, label_height = label.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.assertLessEqual(icon_x + icon_width, label_x, "the icon stands left of the text")
        self.assertLess(label_y, icon_y + icon_height, "beside the text, not above it")
        self.assertLess(icon_y, label_y + label_height)
        wait_for(lambda: self.session._window_id(program, caption), f"a box captioned {caption!r}")
        return window, text

    def authenticate(self, password, expected_box, title="Orselパスワード認証", label="パスワードの入力"):
        """Starts Auth, types `password` into its edit (named `label`) and
        presses Enter; answers the box that follows, which must read
        `expected_box`. Returns the program."""
        s = self.session
        auth = s.start("Auth")
        window = auth.window(title)
        s.focus_window(auth, title)
        s.type_into(auth.control(window, "password text", label), password)
        s.key("Return")
        self.answer_box(auth, expected_box)
        return auth

    def answer_box(self, program, expected_text, button="OK"):
        window, text = program.message_box()
        self.assertEqual(text, expected_text)
        closed = lambda: window not in program.windows()  # noqa: E731
        # A click a loaded machine lost is given again, while the box still
        # stands (so it can only land on the box).
        for _ in range(3):
            self.session.click(program.control(window, "push button", button))
            if holds_within(closed, TIMEOUT / 3):
                return
        wait_for(closed, "the box to close")
