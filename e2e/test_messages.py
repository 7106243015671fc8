"""What the programs say when no drive, or more than one, is attached, and
the single copy of Settings."""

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

    def test_a_second_settings_ends_silently_while_one_runs(self):
        self.session.vdrive("create", "--clock-valid", "only")
        first = self.session.start("Settings")
        first.window("Orsel設定")
        second = self.session.start("Settings")
        self.assertTrue(second.ended(), "the second copy did not end")
        self.assertEqual(second.output().strip(), "")
        time.sleep(0.5)
        self.assertIsNone(first.process.poll(), "the first copy must go on")
        self.assertTrue(wait_for(lambda: first.window("Orsel設定"), "the first window"))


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
