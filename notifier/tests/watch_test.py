#!/usr/bin/python3
"""orsel watch against the recording notification service on the private
session bus this runs on (run_on_session_bus.sh), on drives of the test build of
the library that the tests attach, lock, unlock and remove while it runs.

  watch_test.py ORSEL ORSEL_VDRIVE_TEST_BUILD [unittest arguments]

Each case waits for what it expects with a generous deadline; "nothing more
was shown" is shown by a later event that the watch can only have met after
looking again.
"""
import os
import signal
import subprocess
import sys
import time
import unittest

from session_desk import SessionDesk

ORSEL = ""
VDRIVE = ""
DEADLINE = 60.0
LOCKED, UNLOCKED, LOST, NO_KEY = 3, 4, 5, 0


class Desk(SessionDesk):
    """One user's session, with orsel watch running in it."""

    def __init__(self, test, **env):
        super().__init__(test, "orsel-watch-", VDRIVE, **env)
        self.stderr_path = os.path.join(self.root, "stderr")
        self.watch = None

    def vdrive(self, *args):
        subprocess.run([VDRIVE, *args], env=self.env, check=True, stdout=subprocess.DEVNULL)

    def attach(self, name, state):
        """A drive in lock state `state`; drives are numbered by name."""
        self.vdrive("create", "--clock-valid", name)
        if state != NO_KEY:
            self.vdrive("set", name, "--lock-state", str(state))
        return self

    def set_state(self, name, state):
        self.vdrive("set", name, "--lock-state", str(state))

    def remove(self, name):
        self.vdrive("remove", name)

    def start_service(self, answer="keep"):
        return super().start_service(answer)

    def start_watch(self, interval="0.2"):
        with open(self.stderr_path, "w", encoding="utf-8") as stderr:
            self.watch = subprocess.Popen([ORSEL, "watch", "--interval", interval], env=self.env,
                                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr)
        self.test.addCleanup(self.kill_watch)
        return self

    def kill_watch(self):
        if self.watch.poll() is None:
            self.watch.kill()
            self.watch.wait(10)

    def stop_watch(self, how=signal.SIGTERM):
        self.watch.send_signal(how)
        return self.watch.wait(DEADLINE)

    def withdrawn(self, service=None):
        return [entry["id"] for entry in self.calls("CloseNotification", service)]

    def stderr_lines(self):
        with open(self.stderr_path, encoding="utf-8") as stderr:
            return stderr.read().splitlines()

    def wait_for(self, condition, what):
        deadline = time.time() + DEADLINE
        while time.time() < deadline:
            if condition():
                return
            self.test.assertIsNone(self.watch.poll(), f"orsel watch ended waiting for {what}:\n"
                                   + "\n".join(self.stderr_lines()))
            time.sleep(0.05)
        self.test.fail(f"no {what} in {DEADLINE} s: {self.calls('Notify')} {self.stderr_lines()}")

    def wait_for_notifications(self, count):
        self.wait_for(lambda: len(self.notifications()) >= count, f"{count} notifications")
        return self.notifications()

    def wait_for_withdrawal(self, notification_id):
        self.wait_for(lambda: notification_id in self.withdrawn(), f"withdrawal of {notification_id}")

    def auth_arguments(self):
        self.wait_for(lambda: os.path.exists(self.auth_mark), "orsel-auth")
        with open(self.auth_mark, encoding="utf-8") as mark:
            return mark.read().splitlines()[1:]


class WatchTest(unittest.TestCase):
    def test_locked_drive_at_start_announced_once_withdrawn_on_unlock_and_met_again_when_relocked(self):
        desk = Desk(self).attach("a", LOCKED).start_service().start_watch()
        [shown] = desk.wait_for_notifications(1)
        self.assertEqual(shown["summary"], "Orselドライブがロックされています")
        self.assertIn("ドライブ 0 ", shown["body"])
        self.assertIn("ロックされています", shown["body"])
        self.assertEqual(shown["actions"], ["unlock", "アンロックする"])
        self.assertEqual((shown["hints"]["urgency"], shown["hints"]["desktop-entry"]), (1, "orsel-auth"))
        # A second drive arriving is met by a later look: the first was not shown again.
        desk.attach("b", LOST)
        second = desk.wait_for_notifications(2)[1]
        self.assertIn("ドライブ 1 ", second["body"])
        self.assertEqual([n["id"] for n in desk.notifications()], [shown["id"], second["id"]])
        self.assertEqual(desk.withdrawn(), [])

        desk.set_state("a", UNLOCKED)
        desk.wait_for_withdrawal(shown["id"])
        desk.set_state("a", LOCKED)
        again = desk.wait_for_notifications(3)[2]
        self.assertEqual(again["summary"], shown["summary"])
        self.assertNotEqual(again["id"], shown["id"])
        self.assertEqual(desk.withdrawn(), [shown["id"]])
        self.assertEqual(desk.stderr_lines(), [])

    def test_removed_drive_withdrawn_and_announced_again_when_attached(self):
        desk = Desk(self).attach("a", LOCKED).start_service().start_watch()
        [shown] = desk.wait_for_notifications(1)
        desk.remove("a")
        desk.wait_for_withdrawal(shown["id"])
        desk.attach("a", LOCKED)
        again = desk.wait_for_notifications(2)[1]
        self.assertIn("ドライブ 0 ", again["body"])
        self.assertEqual(desk.withdrawn(), [shown["id"]])

    def test_unlock_action_starts_orsel_auth_naming_the_drive_when_more_than_one_is_attached(self):
        cases = [
            ("one drive: no number", [("a", LOCKED)], []),
            ("two drives, the second locked", [("a", UNLOCKED), ("b", LOCKED)], ["--drive", "1"]),
            ("two drives, the first locked", [("a", LOCKED), ("b", NO_KEY)], ["--drive", "0"]),
        ]
        for name, drives, arguments in cases:
            with self.subTest(name):
                desk = Desk(self)
                for drive, state in drives:
                    desk.attach(drive, state)
                desk.start_service("action").start_watch()
                self.assertEqual(desk.auth_arguments(), arguments)
                self.assertEqual(len(desk.notifications()), 1)
                desk.stop_service()

    def test_unlock_action_finds_the_drive_where_it_is_now(self):
        # No look between the notification and its action: an hour's interval, and no udev event for these drives.
        cases = [
            # (name, drive removed before the action, orsel-auth's arguments, or None: nothing started)
            ("the drive before it removed: the only drive now", "a", []),
            ("the drive itself removed: nothing started", "b", None),
        ]
        for name, removed, arguments in cases:
            with self.subTest(name):
                desk = Desk(self).attach("a", UNLOCKED).attach("b", LOCKED).start_service().start_watch("3600")
                [shown] = desk.wait_for_notifications(1)
                self.assertIn("ドライブ 1 ", shown["body"])
                desk.remove(removed)
                desk.send_action(shown["id"])
                if arguments is None:
                    desk.wait_for(lambda: desk.stderr_lines(), "a line")
                    self.assertEqual(desk.stderr_lines(), ["orsel: 通知したドライブが見つからないか見分けられないため、"
                                                           "orsel-auth を起動しません。"])
                    self.assertEqual(desk.auth_starts(), [])
                else:
                    self.assertEqual(desk.auth_arguments(), arguments)
                    self.assertEqual(desk.stderr_lines(), [])
                self.assertEqual(desk.stop_watch(), 0)
                desk.stop_service()

    def test_service_restarted_shows_again_and_answers_only_for_its_own(self):
        desk = Desk(self).attach("a", LOCKED).attach("b", LOCKED).start_service().start_watch()
        first = desk.wait_for_notifications(2)
        # Another service takes the name, its ids from 1 again; the old one stays on the bus.
        old = desk.replace_service()
        desk.wait_for(lambda: len(desk.notifications(desk.service)) >= 2, "the notices shown again")
        again = {n["body"].split(" ")[1]: n["id"] for n in desk.notifications(desk.service)}
        self.assertEqual(sorted(again), ["0", "1"])
        self.assertEqual(sorted(again.values()), [n["id"] for n in first])
        self.assertEqual(len(desk.notifications()), 4)
        # The old service's answer for its notification of drive 1 is no answer now; the new one's
        # for drive 0 starts orsel-auth for drive 0 alone.
        desk.send_action(again["1"], old)
        desk.send_action(again["0"])
        self.assertEqual(desk.auth_arguments(), ["--drive", "0"])
        time.sleep(0.5)
        self.assertEqual(desk.auth_starts(), [["--drive", "0"]])
        # Drive 1 unlocked: its own notification withdrawn, at the service that shows it.
        desk.set_state("b", UNLOCKED)
        desk.wait_for(lambda: desk.withdrawn(desk.service), "a withdrawal")
        self.assertEqual(desk.withdrawn(desk.service), [again["1"]])
        self.assertEqual(desk.withdrawn(old), [])
        self.assertEqual(desk.stop_watch(), 0)
        self.assertEqual(desk.withdrawn(), [again["1"]])
        self.assertEqual(desk.stderr_lines(), [])

    def test_lost_drive_gets_one_critical_notification_without_action(self):
        for language, summary, words in (("C.UTF-8", "Orselドライブの鍵が失われています", "二度と読めません"),
                                         ("en_US.UTF-8", "An Orsel drive has lost its key", "cannot be read again")):
            with self.subTest(language):
                desk = Desk(self, LANG=language).attach("a", LOST).start_service().start_watch()
                [shown] = desk.wait_for_notifications(1)
                self.assertEqual(shown["summary"], summary)
                self.assertIn(words, shown["body"])
                self.assertEqual(shown["actions"], [])
                self.assertEqual(shown["hints"]["urgency"], 2)
                # Reset to no key: its reason gone, withdrawn.
                desk.set_state("a", NO_KEY)
                desk.wait_for_withdrawal(shown["id"])
                desk.stop_service()

    def test_english_locked_notification(self):
        desk = Desk(self, LANG="en_US.UTF-8").attach("a", LOCKED).start_service().start_watch()
        [shown] = desk.wait_for_notifications(1)
        self.assertEqual(shown["summary"], "An Orsel drive is locked")
        self.assertIn("Drive 0 ", shown["body"])
        self.assertEqual(shown["actions"], ["unlock", "Unlock"])

    def test_drives_with_nothing_to_say_stay_quiet(self):
        for name, state in (("no key", NO_KEY), ("unlocked", UNLOCKED), ("level-2 locked", 2),
                            ("state 6", 6), ("state 7", 7)):
            with self.subTest(name):
                desk = Desk(self).attach("a", state).start_service().start_watch()
                # The locked drive after it is met by a later look than the first one.
                desk.attach("b", LOCKED)
                [shown] = desk.wait_for_notifications(1)
                self.assertIn("ドライブ 1 ", shown["body"])
                self.assertEqual(desk.stop_watch(), 0)
                self.assertEqual(desk.stderr_lines(), [])
                desk.stop_service()

    def test_stop_signals_withdraw_what_was_shown_and_exit_0(self):
        # SIGHUP: the session ended.
        for stop in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(stop.name):
                desk = Desk(self).attach("a", LOCKED).attach("b", LOST).start_service().start_watch()
                shown = desk.wait_for_notifications(2)
                self.assertEqual(desk.stop_watch(stop), 0)
                self.assertEqual(sorted(desk.withdrawn()), sorted(n["id"] for n in shown))
                self.assertEqual(desk.stderr_lines(), [])
                desk.stop_service()

    def test_no_session_bus_one_line_for_each_arrival(self):
        desk = Desk(self)
        desk.env.update({"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(desk.root, "no-bus"),
                         "XDG_RUNTIME_DIR": desk.root})
        desk.attach("a", LOCKED).start_watch()
        desk.wait_for(lambda: len(desk.stderr_lines()) >= 1, "a line")
        desk.attach("b", LOST)
        desk.wait_for(lambda: len(desk.stderr_lines()) >= 2, "a second line")
        self.assertEqual(desk.stop_watch(), 0)
        first, second = desk.stderr_lines()
        self.assertTrue(first.startswith("orsel: Orselドライブ 0 が"), first)
        self.assertIn("ロックされています", first)
        self.assertTrue(second.startswith("orsel: Orselドライブ 1 が"), second)
        self.assertIn("鍵が失われています", second)

    def test_unreadable_drive_said_once(self):
        desk = Desk(self).attach("a", LOCKED)
        desk.vdrive("fail", "a", "GetDeviceStatus", "--times", "1000", "--error", "5")
        desk.start_service().start_watch()
        desk.wait_for(lambda: len(desk.stderr_lines()) >= 1, "the failed read")
        desk.attach("b", LOCKED)
        [shown] = desk.wait_for_notifications(1)
        self.assertIn("ドライブ 1 ", shown["body"])
        [line] = desk.stderr_lines()
        self.assertTrue(line.startswith("orsel: Orselドライブ 0 の状態を読めません: "), line)
        # Readable again: announced then.
        desk.vdrive("fail", "a", "GetDeviceStatus", "--times", "0", "--error", "5")
        self.assertIn("ドライブ 0 ", desk.wait_for_notifications(2)[1]["body"])


if __name__ == "__main__":
    ORSEL, VDRIVE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]])
