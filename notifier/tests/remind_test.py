#!/usr/bin/python3
"""orsel remind against a recording notification service on the private
session bus this runs on (run_on_session_bus.sh), on drives of the test
build of the library whose clock the tests set.

  remind_test.py ORSEL ORSEL_VDRIVE_TEST_BUILD [unittest arguments]
"""
import json
import os
import re
import subprocess
import sys
import time
import unittest

from session_desk import SERVICE, SessionDesk

ORSEL = ""
VDRIVE = ""
# The drive's notion of now while it was set up; later runs move it on. Far
# ahead of the system clock: an erase deadline on the drive's clock then never
# reads as long past, for which a state file is cleaned up.
SET_UP_AT = 4102444800
DAY = 86400
HOUR = 3600
JAPANESE = re.compile("[ぁ-んァ-ヶ一-龯]")


class Desk(SessionDesk):
    """One user's session, with a state folder and the drive's clock set."""

    def __init__(self, test):
        super().__init__(test, "orsel-remind-", VDRIVE, TZ="UTC", ORSEL_VDRIVE_NOW=str(SET_UP_AT))
        self.state = os.path.join(self.root, "state")
        self.env["XDG_STATE_HOME"] = self.state
        self.period = 3 * DAY

    def make_drive(self, period, name="drive", index=None, at=0):
        """A configured drive with the erase period `period` ("3d", "off"),
        set up `at` seconds after the others (its erase deadline that much
        later); `index` is its number in the listing once there is more than one."""
        self.period = int(period[:-1]) * DAY if period.endswith("d") else 3 * DAY
        set_up_env = dict(self.env, ORSEL_VDRIVE_NOW=str(SET_UP_AT + at))
        subprocess.run([VDRIVE, "create", "--clock-valid", name], env=set_up_env, check=True,
                       stdout=subprocess.DEVNULL)
        chosen = [] if index is None else ["--drive", str(index)]
        # Not a terminal: the password and its confirmation, a line each.
        subprocess.run([ORSEL, "setup", *chosen, "--limit", "5", "--erase-after", period], env=set_up_env,
                       check=True, input="secret-1\nsecret-1\n", text=True, stderr=subprocess.DEVNULL)
        return self

    def detach(self, name):
        """The drive's file moved out of the library's sight, as a drive unplugged."""
        os.makedirs(os.path.join(self.root, "detached"), exist_ok=True)
        os.rename(os.path.join(self.env["ORSEL_VDRIVE_DIR"], name + ".vdrive"),
                  os.path.join(self.root, "detached", name + ".vdrive"))

    def reattach(self, name):
        os.rename(os.path.join(self.root, "detached", name + ".vdrive"),
                  os.path.join(self.env["ORSEL_VDRIVE_DIR"], name + ".vdrive"))

    def start_service(self, answer="close"):
        return super().start_service(answer)

    def remind(self, *args, left, **env):
        """orsel remind with `left` seconds of the drive's period left (of 3 days when it is off)."""
        run_env = dict(self.env, ORSEL_VDRIVE_NOW=str(SET_UP_AT + self.period - left), **env)
        before = time.time()
        done = subprocess.run([ORSEL, "remind", *args], env=run_env, capture_output=True, text=True,
                              timeout=120)
        done.started, done.ended = before, time.time()
        return done

    def remind_waiting(self, *args, left):
        """orsel remind left running, its notification waiting for an answer."""
        run_env = dict(self.env, ORSEL_VDRIVE_NOW=str(SET_UP_AT + self.period - left))
        running = subprocess.Popen([ORSEL, "remind", *args], env=run_env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True)

        def end():
            if running.poll() is None:
                running.kill()
                running.wait(10)
            running.stderr.close()

        self.test.addCleanup(end)
        return running

    def state_path(self, at=0):
        """The state of the drive set up `at` seconds after the first: keyed by its erase deadline."""
        return os.path.join(self.state, "orsel", f"reminder-{SET_UP_AT + at + self.period}")

    def write_state(self, text, at=0, mode=0o600):
        os.makedirs(os.path.join(self.state, "orsel"), exist_ok=True)
        with open(self.state_path(at), "w", encoding="utf-8") as state:
            state.write(text)
        os.chmod(self.state_path(at), mode)

    def elapsed(self, left):
        shown = subprocess.run([VDRIVE, "show", "drive", "--json"], capture_output=True, text=True, check=True,
                               env=dict(self.env, ORSEL_VDRIVE_NOW=str(SET_UP_AT + self.period - left)))
        return json.loads(shown.stdout)["elapsedSeconds"]

    def auth_started(self, wait=60.0):
        deadline = time.time() + wait
        while time.time() < deadline:
            if os.path.exists(self.auth_mark):
                return True
            time.sleep(0.05)
        return os.path.exists(self.auth_mark)


def erasure_times(done, left):
    """The local erasure times orsel may have shown: its clock read between
    the start and the end of the run, every minute of a slow run."""
    moments = range(int(done.started), int(done.ended) + 1, 60)
    return {time.strftime("%Y-%m-%d %H:%M", time.localtime(moment + left))
            for moment in (*moments, done.ended)}


class RemindTest(unittest.TestCase):
    def assert_drives_named(self, done, shown, count):
        """The run showed `shown` and wrote as many lines, the Nth of each naming drive N; the bodies."""
        bodies = [notification["body"] for notification in shown]
        self.assertEqual(len(bodies), count, bodies)
        for drive, body in enumerate(bodies):
            self.assertTrue(body.startswith(f"ドライブ: {drive} (orsel list の番号)\n"), body)
        lines = done.stderr.splitlines()
        self.assertEqual(len(lines), count, done.stderr)
        for drive, line in enumerate(lines):
            self.assertIn(f"ドライブ {drive} の", line)
        return bodies

    def test_two_days_left_one_notification_with_time_left_and_unlock_action(self):
        desk = Desk(self).make_drive("3d").start_service("close")
        done = desk.remind(left=2 * DAY)
        self.assertEqual(done.returncode, 0, done.stderr)
        [shown] = desk.notifications()
        self.assertEqual(shown["summary"], "Orselドライブの自動消去が近づいています")
        self.assertIn("残り時間: 2 日 0 分\n", shown["body"])
        when = re.search(r"消去予定: (\S+ \S+)\n", shown["body"])
        self.assertIsNotNone(when, shown["body"])
        self.assertIn(when.group(1), erasure_times(done, 2 * DAY))
        self.assertEqual(shown["actions"], ["unlock", "今すぐアンロック"])
        self.assertEqual(shown["hints"]["urgency"], 1)
        self.assertEqual(shown["hints"]["desktop-entry"], "orsel-auth")
        self.assertEqual(shown["app_name"], "orsel")
        lines = done.stderr.splitlines()
        self.assertEqual(len(lines), 1, done.stderr)
        self.assertIn("2 日 0 分", lines[0])
        self.assertIn(when.group(1), lines[0])
        # Dismissed: nothing started; and the reminder was no access of the drive.
        self.assertFalse(desk.auth_started(wait=0.5))
        self.assertEqual(desk.elapsed(2 * DAY), DAY)

    def test_unlock_action_starts_orsel_auth(self):
        desk = Desk(self).make_drive("3d").start_service("action")
        done = desk.remind(left=2 * DAY)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(len(desk.notifications()), 1)
        self.assertTrue(desk.auth_started(), "orsel-auth was not started")

    def test_nothing_shown_when_no_reminder_is_due(self):
        cases = [
            ("threshold below the time left", "3d", ["--before", "1d"], 2 * DAY),
            ("threshold a minute below", "3d", ["--before", "2879m"], 2 * DAY),
            ("more than the default left", "4d", [], 3 * DAY + 60),
            ("period off", "off", [], 2 * DAY),
        ]
        for name, period, args, left in cases:
            with self.subTest(name):
                desk = Desk(self).make_drive(period).start_service()
                done = desk.remind(*args, left=left)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                self.assertEqual(desk.notifications(), [])

    def test_threshold_reached_exactly_reminds(self):
        for args in (["--before", "48h"], ["--before", "2d"], ["--before", "2880m"]):
            with self.subTest(args=args):
                desk = Desk(self).make_drive("3d").start_service()
                self.assertEqual(desk.remind(*args, left=2 * DAY).returncode, 0)
                self.assertEqual(len(desk.notifications()), 1)

    def test_no_drive_exits_4_showing_nothing(self):
        desk = Desk(self).start_service()
        done = desk.remind(left=2 * DAY)
        self.assertEqual((done.returncode, done.stderr), (4, ""))
        self.assertEqual(desk.notifications(), [])

    def test_english_locale_gives_english_texts(self):
        desk = Desk(self).make_drive("3d").start_service()
        done = desk.remind(left=2 * DAY, LANG="en_US.UTF-8")
        self.assertEqual(done.returncode, 0, done.stderr)
        [shown] = desk.notifications()
        self.assertEqual(shown["summary"], "The Orsel drive will soon erase its key")
        self.assertIn("Time left: 2\u00a0d 0\u00a0min\n", shown["body"])
        self.assertEqual(shown["actions"], ["unlock", "Unlock now"])
        for text in (shown["body"], done.stderr):
            self.assertIsNone(JAPANESE.search(text), text)
        self.assertIn("2\u00a0d 0\u00a0min", done.stderr)

    def test_does_not_nag(self):
        # The state holds the last reminder on the system clock, read as each case writes it.
        cases = [
            # (name, time left, state file, reminded)
            ("again within the day", 2 * DAY, None, False),
            ("last reminder 23 hours ago", 2 * DAY, lambda now: f"{now - 23 * HOUR}\n", False),
            ("last reminder 25 hours ago", 2 * DAY, lambda now: f"{now - 25 * HOUR}\n", True),
            ("last day, reminded 30 minutes ago", 23 * HOUR, lambda now: f"{now - 30 * 60}\n", False),
            ("last day, reminded 61 minutes ago", 23 * HOUR, lambda now: f"{now - 61 * 60}\n", True),
            ("damaged state", 2 * DAY, lambda now: "yesterday\n", True),
            ("state from the future", 2 * DAY, lambda now: f"{now + DAY}\n", True),
        ]
        for name, left, state, reminded in cases:
            with self.subTest(name):
                desk = Desk(self).make_drive("3d").start_service()
                if state is None:
                    self.assertEqual(desk.remind(left=left).returncode, 0)
                    self.assertEqual(len(desk.notifications()), 1)
                else:
                    desk.write_state(state(int(time.time())))
                earlier = len(desk.notifications())
                done = desk.remind(left=left)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(len(desk.notifications()) - earlier, 1 if reminded else 0)
                self.assertEqual(done.stderr != "", reminded, done.stderr)

    def test_last_day_is_critical(self):
        desk = Desk(self).make_drive("3d").start_service()
        self.assertEqual(desk.remind(left=DAY).returncode, 0)
        [shown] = desk.notifications()
        self.assertEqual(shown["hints"]["urgency"], 2)
        self.assertIn("残り時間: 1 日 0 分\n", shown["body"])

    def test_every_drive_due_is_reminded_naming_its_number(self):
        desk = Desk(self).make_drive("3d", "a").make_drive("3d", "b", index=1, at=1)
        desk.make_drive("3d", "c", index=2, at=2)
        # Drive 2 was reminded an hour ago: its own state keeps it quiet, not the others'.
        desk.write_state(f"{int(time.time()) - HOUR}\n", at=2)
        desk.start_service()
        done = desk.remind(left=2 * DAY)
        self.assertEqual(done.returncode, 0, done.stderr)
        for body in self.assert_drives_named(done, desk.notifications(), 2):
            self.assertIn("残り時間: 2 日 0 分\n", body)
        for drive in (0, 1):
            self.assertTrue(os.path.exists(desk.state_path(at=drive)), drive)
        # Again: each drive's own state keeps it quiet.
        again = desk.remind(left=2 * DAY)
        self.assertEqual((again.returncode, again.stderr), (0, ""))
        self.assertEqual(len(desk.notifications()), 2)

    def test_drives_sharing_a_deadline_are_each_reminded(self):
        # Set up at the same moment: one deadline, one state, a notification each.
        desk = Desk(self).make_drive("3d", "a").make_drive("3d", "b", index=1).start_service()
        done = desk.remind(left=2 * DAY)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assert_drives_named(done, desk.notifications(), 2)
        self.assertEqual(os.listdir(os.path.join(desk.state, "orsel")), [os.path.basename(desk.state_path())])
        # Again within the day: both were named.
        again = desk.remind(left=2 * DAY)
        self.assertEqual((again.returncode, again.stderr), (0, ""))
        self.assertEqual(len(desk.notifications()), 2)
        # A third with the deadline cannot be told from the two named: all three are reminded.
        desk.make_drive("3d", "c", index=2)
        third = desk.remind(left=2 * DAY)
        self.assertEqual(third.returncode, 0, third.stderr)
        self.assert_drives_named(third, desk.notifications()[2:], 3)

    def test_drive_option_limits_the_reminder_to_that_drive(self):
        desk = Desk(self).make_drive("3d", "a").make_drive("3d", "b", index=1, at=1).start_service()
        done = desk.remind("--drive", "1", left=2 * DAY)
        self.assertEqual(done.returncode, 0, done.stderr)
        [shown] = desk.notifications()
        self.assertTrue(shown["body"].startswith("ドライブ: 1 "), shown["body"])
        self.assertFalse(os.path.exists(desk.state_path(at=0)))
        self.assertTrue(os.path.exists(desk.state_path(at=1)))
        for args in (["--drive", "2"], ["--drive", "5"]):
            with self.subTest(args=args):
                missing = desk.remind(*args, left=2 * DAY)
                self.assertEqual(missing.returncode, 4)
                self.assertEqual(missing.stderr, f"orsel: その番号のドライブはありません: {args[1]}\n")
        self.assertEqual(len(desk.notifications()), 1)

    def test_english_reminder_names_the_drive(self):
        desk = Desk(self).make_drive("3d", "a").make_drive("3d", "b", index=1).start_service()
        done = desk.remind("--drive", "1", left=2 * DAY, LANG="en_US.UTF-8")
        self.assertEqual(done.returncode, 0, done.stderr)
        [shown] = desk.notifications()
        self.assertTrue(shown["body"].startswith("Drive: 1 (its number in orsel list)\n"), shown["body"])
        self.assertIn("drive 1 ", done.stderr)

    def test_state_follows_the_drive_not_its_number(self):
        desk = Desk(self).make_drive("3d", "a").start_service()
        # Left from before: a state by number, and one of a deadline weeks past; both go with a reminder.
        os.makedirs(os.path.join(desk.state, "orsel"))
        for old in ("last-reminder-0", f"reminder-{int(time.time()) - 30 * DAY}"):
            with open(os.path.join(desk.state, "orsel", old), "w", encoding="utf-8") as state:
                state.write(f"{int(time.time()) - HOUR}\n")
        self.assertEqual(desk.remind(left=2 * DAY).returncode, 0)
        self.assertEqual(len(desk.notifications()), 1)
        # Another drive in its place (drive 0), set up ten minutes later: reminded in its own right.
        desk.detach("a")
        desk.make_drive("3d", "b", at=600)
        done = desk.remind(left=2 * DAY)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(len(desk.notifications()), 2)
        self.assertTrue(desk.notifications()[1]["body"].startswith("ドライブ: 0 "))
        self.assertIn("残り時間: 2 日 10 分\n", desk.notifications()[1]["body"])
        # The first back, now drive 0 and the other drive 1: each still within its day.
        desk.reattach("a")
        again = desk.remind(left=2 * DAY)
        self.assertEqual((again.returncode, again.stderr), (0, ""))
        self.assertEqual(len(desk.notifications()), 2)
        self.assertEqual(sorted(os.listdir(os.path.join(desk.state, "orsel"))),
                         sorted(os.path.basename(desk.state_path(at)) for at in (0, 600)))

    def test_unlock_action_finds_the_drive_where_it_is_now(self):
        cases = [
            # (name, drive 1 set up with drive 0 (one deadline), drive detached while
            #  the reminder of drive 1 waits, orsel-auth's arguments)
            ("the drive before it detached: it is drive 0 now", False, "a", ["--drive", "0"]),
            ("the drive after it detached: still drive 1", False, "c", ["--drive", "1"]),
            ("the drive itself detached: nothing started", False, "b", None),
            ("drive 0 has its deadline: still drive 1", True, "c", ["--drive", "1"]),
            ("the drive itself detached, drive 0 with its deadline left: nothing started", True, "b", None),
        ]
        for name, twin, detached, arguments in cases:
            with self.subTest(name):
                desk = Desk(self).make_drive("3d", "a").make_drive("3d", "b", index=1, at=0 if twin else 60)
                desk.make_drive("3d", "c", index=2, at=120).start_service("keep")
                running = desk.remind_waiting("--drive", "1", left=2 * DAY)
                deadline = time.time() + 60
                while not desk.notifications() and time.time() < deadline:
                    time.sleep(0.05)
                [shown] = desk.notifications()
                self.assertTrue(shown["body"].startswith("ドライブ: 1 "), shown["body"])
                desk.detach(detached)
                desk.send_action(shown["id"])
                running.wait(60)
                stderr = running.stderr.read()
                if arguments is None:
                    self.assertEqual(running.returncode, 4, stderr)
                    self.assertTrue(stderr.endswith("orsel: 通知したドライブが見つからないか見分けられないため、"
                                                    "orsel-auth を起動しません。\n"), stderr)
                    self.assertFalse(desk.auth_started(wait=0.5), "orsel-auth was started")
                else:
                    self.assertEqual(running.returncode, 0, stderr)
                    self.assertTrue(desk.auth_started(), "orsel-auth was not started")
                    self.assertEqual(desk.auth_starts(), [arguments])

    def test_only_the_service_answers_for_its_notification(self):
        cases = [
            ("another connection sends the action to orsel alone", "forged-action"),
            ("the service sends the action with an argument too many", "wrong-signature"),
        ]
        for name, answer in cases:
            with self.subTest(name):
                desk = Desk(self).make_drive("3d").start_service(answer)
                done = desk.remind(left=2 * DAY)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(len(desk.notifications()), 1)
                self.assertFalse(desk.auth_started(wait=0.5), "orsel-auth was started")

    def test_state_file_others_may_write_is_ignored_and_said(self):
        for mode in (0o620, 0o602):
            with self.subTest(mode=oct(mode)):
                desk = Desk(self).make_drive("3d").start_service()
                desk.write_state(f"{int(time.time()) - 60}\n", mode=mode)
                done = desk.remind(left=2 * DAY)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(len(desk.notifications()), 1)
                self.assertIn(f"orsel: 他のユーザーが所有しているか書き込める通知の記録は使いません: "
                              f"{desk.state_path()}\n", done.stderr)

    def test_state_that_cannot_be_written_is_said_with_its_path(self):
        desk = Desk(self).make_drive("3d").start_service()
        # A file where the state's folder should be.
        with open(desk.state, "w", encoding="utf-8"):
            pass
        for run in ("first", "second: reminded again, and the cause said again"):
            with self.subTest(run):
                earlier = len(desk.notifications())
                done = desk.remind(left=2 * DAY)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(len(desk.notifications()), earlier + 1)
                self.assertIn(f"orsel: 通知の記録を書き込めません: {desk.state_path()}: ", done.stderr)

    def test_service_the_bus_starts_on_demand_is_started_and_answers(self):
        desk = Desk(self).make_drive("3d")
        services = os.path.join(desk.root, "services")
        os.mkdir(services)
        with open(os.path.join(services, "notifications.service"), "w", encoding="utf-8") as service:
            service.write("[D-BUS Service]\nName=org.freedesktop.Notifications\n"
                          f"Exec=/usr/bin/python3 {SERVICE} {desk.record} action\n")
        config = os.path.join(desk.root, "bus.conf")
        with open(config, "w", encoding="utf-8") as bus_config:
            bus_config.write(f"""<busconfig>
  <type>session</type>
  <listen>unix:dir={desk.root}</listen>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/>
  </policy>
</busconfig>
""")
        bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

        def stop_bus():
            bus.terminate()
            bus.wait(10)
            bus.stdout.close()

        self.addCleanup(stop_bus)
        address = bus.stdout.readline().strip()
        self.assertTrue(address.startswith("unix:"), address)
        done = desk.remind(left=2 * DAY, DBUS_SESSION_BUS_ADDRESS=address)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(len(desk.notifications()), 1)
        self.assertTrue(desk.auth_started(), "orsel-auth was not started")

    def test_no_session_bus_still_writes_the_line(self):
        desk = Desk(self).make_drive("3d")
        nowhere = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(desk.root, "no-bus"),
                   "XDG_RUNTIME_DIR": desk.root}
        for run in ("first", "second: no notification was shown, so it says it again"):
            with self.subTest(run):
                done = desk.remind(left=2 * DAY, **nowhere)
                self.assertEqual(done.returncode, 0, done.stderr)
                lines = done.stderr.splitlines()
                self.assertEqual(len(lines), 1, done.stderr)
                self.assertIn("2 日 0 分", lines[0])


if __name__ == "__main__":
    ORSEL, VDRIVE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]])
