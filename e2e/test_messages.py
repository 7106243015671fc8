"""What the programs say when no drive, or more than one, is attached, and
the single copy of Settings."""

import os
import pwd
import re
import shutil
import tempfile
import time
import unittest

from orsel_e2e import SystemTest, wait_for

NO_DRIVE = "Orselドライブが見つかりません。"
MORE_THAN_ONE = "Orselドライブを１台のみ接続して下さい。"


class DiscoveryMessagesTest(SystemTest):
    def test_no_drive_and_two_drives_close_each_program_after_the_message(self):
        for drives, text in ((0, NO_DRIVE), (2, MORE_THAN_ONE)):
            for name in range(drives):
                self.session.vdrive("create", f"drive{name}")
            for program_name in ("Auth", "Settings"):
                with self.subTest(drives=drives, program=program_name):
                    program = self.session.start(program_name)
                    self.answer_box(program, text)
                    self.assertTrue(program.ended(), f"{program_name} still runs")
            for name in range(drives):
                self.session.vdrive("remove", f"drive{name}")

    def test_a_second_settings_on_the_same_drives_ends_silently_whatever_its_home(self):
        s = self.session
        s.vdrive("create", "--clock-valid", "only")
        first = s.start("Settings")
        first.window("Orsel設定")
        other_home = os.path.join(s.dir, "other-home")
        os.mkdir(other_home)
        second = s.start("Settings", HOME=other_home)
        self.assertTrue(second.ended(), "the second copy did not end")
        self.assertEqual(second.output().strip(), "")

        # Another drive folder holds another drive: its copy opens beside.
        other_drives = os.path.join(s.dir, "other-drives")
        s.vdrive("create", "--clock-valid", "other", ORSEL_VDRIVE_DIR=other_drives)
        beside = s.start("Settings", ORSEL_VDRIVE_DIR=other_drives)
        beside.window("Orsel設定")
        time.sleep(0.5)
        self.assertIsNone(first.process.poll(), "the first copy must go on")
        self.assertTrue(wait_for(lambda: first.window("Orsel設定"), "the first window"))
        for home in (s.home, other_home):
            self.assertEqual([name for name in os.listdir(home) if not name.startswith(".")], [],
                             "no lock file in a home")

    @unittest.skipUnless(os.geteuid() == 0, "needs root, to run a copy as another user")
    def test_the_user_and_root_acting_for_that_user_share_one_settings(self):
        s = self.session
        user = pwd.getpwnam("nobody")
        # The program and the library run from a folder the user reaches (the
        # checkout may be in one only root enters), on a drive folder of the
        # user's, which root names by ORSEL_VDRIVE_DIR as well.
        scratch = tempfile.mkdtemp(prefix="orsel-e2e-user-")
        self.addCleanup(shutil.rmtree, scratch, True)
        os.chmod(scratch, 0o755)
        program = shutil.copy(s.bin["Settings"], scratch)
        shutil.copy(os.path.join(os.path.dirname(s.bin["vdrive"]), "liborselctrl.so.1"), scratch)
        drives = os.path.join(scratch, "vdrives")
        os.mkdir(drives, 0o700)
        os.chown(drives, user.pw_uid, user.pw_gid)
        # No accessibility bus for the user's copy: it is root's. A runtime
        # folder of the user's own: the toolkit refuses root's.
        runtime = os.path.join(scratch, "runtime")
        os.mkdir(runtime, 0o700)
        os.chown(runtime, user.pw_uid, user.pw_gid)
        as_user = dict(HOME=user.pw_dir, ORSEL_VDRIVE_DIR=drives, LD_LIBRARY_PATH=scratch, GTK_MODULES=None,
                       NO_AT_BRIDGE="1", XDG_RUNTIME_DIR=runtime)
        # Under the sanitizers their suppressions come along too.
        leak_options = os.environ.get("LSAN_OPTIONS", "")
        suppressions = re.search(r"suppressions=([^:]+)", leak_options)
        if suppressions:
            copy = shutil.copy(suppressions.group(1), scratch)
            as_user["LSAN_OPTIONS"] = leak_options.replace(suppressions.group(1), copy)
        as_root = dict(HOME="/root", ORSEL_VDRIVE_DIR=drives, LD_LIBRARY_PATH=scratch, PKEXEC_UID=str(user.pw_uid))
        for first_user, first_env, second_user, second_env in ((user, as_user, None, as_root),
                                                               (None, as_root, user, as_user)):
            with self.subTest(first="user" if first_user else "root"):
                # No drive in that folder: the first copy holds the lock while
                # its message stands.
                first = s.start("Settings", as_user=first_user, path=program, **first_env)
                wait_for(lambda: s._window_id(first, "Settings"), "the first copy's message box")
                second = s.start("Settings", as_user=second_user, path=program, **second_env)
                self.assertTrue(second.ended(), "the second copy did not end")
                self.assertEqual(second.output().strip(), "")
                self.assertIsNone(first.process.poll(), "the first copy must go on")
                first.stop()

class CoreFilesTest(SystemTest):
    def test_both_programs_run_without_core_files(self):
        """A crash with a password typed must leave no core file behind."""
        s = self.session
        s.vdrive("create", "--clock-valid", "drive")
        for name, title in (("Settings", "Orsel設定"), ("Auth", "Orselパスワード認証")):
            with self.subTest(program=name):
                if name == "Auth":
                    s.vdrive("set", "drive", "--lock-state", "3")
                program = s.start(name)
                program.window(title)
                with open(f"/proc/{program.process.pid}/limits") as limits:
                    core = next(line for line in limits if line.startswith("Max core file size"))
                self.assertEqual(core.split()[4:6], ["0", "0"], core)
                program.stop()


if __name__ == "__main__":
    unittest.main()
