#!/usr/bin/python3
"""What a script sees of orsel: data on standard output, every line of
standard error beginning with "orsel: ", the documented exit statuses and the
JSON of list and status, on virtual drives.

  output_test.py ORSEL ORSEL_VDRIVE [unittest arguments]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ORSEL = ""
VDRIVE = ""
PASSWORD = "Orsel-Output-1"
STATUS_KEYS = {"formatVersion", "lockState", "lockStateName", "level2PasswordSet", "totalMegabytes",
               "totalBytes", "freeMegabytes", "freeBytes", "areas", "driveClock", "clockValid",
               "erasePeriodSeconds", "remainingSeconds", "expired"}
LIST_KEYS = {"index", "lockState", "lockStateName", "totalMegabytes", "totalBytes"}


class Output(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="orsel-output-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "PKEXEC_UID", "SUDO_UID")}
        self.env.update({"ORSEL_VDRIVE_DIR": os.path.join(self.root, "drives"), "HOME": self.root,
                         "XDG_STATE_HOME": os.path.join(self.root, "state"), "LANG": "C.UTF-8",
                         "TZ": "UTC"})

    def vdrive(self, *args):
        subprocess.run([VDRIVE, *args], env=self.env, check=True, capture_output=True)

    def orsel(self, *args, stdin=""):
        """(exit status, stdout, stderr) of orsel with `stdin` on a pipe."""
        run = subprocess.run([ORSEL, *args], env=self.env, input=stdin, capture_output=True, text=True,
                             timeout=120)
        return run.returncode, run.stdout, run.stderr

    def assert_said(self, err, what):
        self.assertTrue(err, f"{what}: nothing on standard error")
        for line in err.splitlines():
            self.assertTrue(line.startswith("orsel: "), f"{what}: line without orsel: {line!r} in {err!r}")

    def test_refusals_go_to_standard_error_with_their_exit_status(self):
        cases = [
            ("malformed", ["frobnicate"], 2),
            ("value out of range", ["set-erase-period", "0d"], 2),
            ("no drive", ["status"], 4),
        ]
        for what, args, status in cases:
            code, out, err = self.orsel(*args)
            self.assertEqual((code, out), (status, ""), f"{what}: {err}")
            self.assert_said(err, what)
        # The usage errors say what is wrong, then where help is: two lines.
        self.assertGreaterEqual(len(self.orsel("frobnicate")[2].splitlines()), 2)

        self.vdrive("create", "--clock-valid", "one")
        self.vdrive("create", "--clock-valid", "two")
        code, out, err = self.orsel("status")
        self.assertEqual((code, out), (4, ""), err)
        self.assert_said(err, "two drives")
        self.assertGreaterEqual(len(err.splitlines()), 2, err)
        self.assertIn("--drive", err)
        code, out, err = self.orsel("--drive", "2", "status")
        self.assertEqual((code, out), (4, ""), err)
        self.assert_said(err, "no drive 2")

        # A drive without a password waits for none: refused.
        code, out, err = self.orsel("--drive", "0", "unlock", stdin=PASSWORD + "\n")
        self.assertEqual((code, out), (1, ""), err)
        self.assert_said(err, "unlock of an open drive")
        code, out, err = self.orsel("--drive", "0", "reset")
        self.assertEqual((code, out), (2, ""), err)
        self.assert_said(err, "reset without a terminal or --yes")

    def test_a_mistyped_drive_folder_is_missing_and_nothing_is_made_there(self):
        missing = os.path.join(self.env["ORSEL_VDRIVE_DIR"], "mistyped", "drives")
        self.env["ORSEL_VDRIVE_DIR"] = missing
        for command in (["set-clock"], ["status"], ["list"]):
            code, out, err = self.orsel(*command)
            self.assertNotIn("ロックできません", err, command)
            self.assertFalse(os.path.exists(os.path.dirname(missing)), command)
        code, out, err = self.orsel("set-clock")
        self.assertNotEqual(code, 0, err)

    def test_a_folder_others_may_write_names_the_chmod_that_mends_it(self):
        self.vdrive("create", "--clock-valid", "one")
        drives = self.env["ORSEL_VDRIVE_DIR"]
        os.chmod(drives, 0o775)
        for command in (["set-clock"], ["status"]):
            code, out, err = self.orsel(*command)
            self.assertEqual(code, 1, (command, err))
            self.assertIn("chmod go-w '" + drives + "'", err, command)
        os.chmod(drives, 0o700)

    def test_a_copy_that_cannot_take_the_single_copy_lock_does_not_run(self):
        self.vdrive("create", "--clock-valid", "one")
        drives = self.env["ORSEL_VDRIVE_DIR"]
        os.chmod(drives, 0o777)
        code, out, err = self.orsel("set-clock")
        self.assertEqual((code, out), (1, ""), err)
        self.assert_said(err, "a folder others may write")
        # In the source language (LANG=C): the reason, then the folder.
        self.assertIn("ほかのユーザーも書き込めるため、このドライブフォルダーは使えません: " + drives, err)
        self.assertFalse(os.path.exists(os.path.join(drives, ".settings-lock")))
        # The commands without the lock fail on the library's EPERM, and name
        # the folder and why rather than a bare error number.
        for command, stdin in ((["status"], ""), (["list"], ""), (["unlock"], f"{PASSWORD}\n")):
            code, out, err = self.orsel(*command, stdin=stdin)
            self.assertEqual(code, 1, (command, err))
            self.assertIn("ほかのユーザーも書き込めるため、このドライブフォルダーは使えません: " + drives, err, command)
        os.chmod(drives, 0o700)
        code, out, err = self.orsel("status")
        self.assertNotIn("ドライブフォルダー", err)

        with open(os.path.join(self.root, "file"), "w"):
            pass
        self.env["ORSEL_VDRIVE_DIR"] = os.path.join(self.root, "file", "drives")
        code, out, err = self.orsel("set-clock")
        self.assertEqual((code, out), (1, ""), err)
        self.assert_said(err, "a file on the way")
        self.assertIn("ドライブフォルダーをロックできません: " + self.env["ORSEL_VDRIVE_DIR"] + ": Not a directory", err)

        # Through a link of the user's own, the same folder and its lock.
        os.symlink(drives, os.path.join(self.root, "link"))
        self.env["ORSEL_VDRIVE_DIR"] = os.path.join(self.root, "link")
        code, out, err = self.orsel("set-clock")
        self.assertEqual(code, 0, err)
        self.assertTrue(os.path.isfile(os.path.join(drives, ".settings-lock")))

    def test_list_and_status_are_data_on_standard_output(self):
        self.vdrive("create", "--clock-valid", "one")
        self.vdrive("create", "--clock-valid", "two")
        code, out, err = self.orsel("--drive", "1", "setup", "--limit", "3", "--erase-after", "30d",
                                    stdin=f"{PASSWORD}\n{PASSWORD}\n")
        self.assertEqual(code, 0, err)
        self.assert_said(err, "setup")

        code, out, err = self.orsel("list")
        self.assertEqual((code, err), (0, ""))
        lines = out.splitlines()
        self.assertEqual(len(lines), 2, out)
        self.assertTrue(lines[0].startswith("0  0 ("), out)
        self.assertTrue(lines[1].startswith("1  3 ("), out)

        code, out, err = self.orsel("list", "--json")
        self.assertEqual((code, err), (0, ""))
        listed = json.loads(out)
        self.assertEqual(listed["formatVersion"], 1)
        for drive in listed["drives"]:
            self.assertLessEqual(LIST_KEYS, set(drive), drive)
        self.assertEqual([(d["index"], d["lockState"], d["lockStateName"], d["totalBytes"])
                          for d in listed["drives"]],
                         [(0, 0, "open", 7864320 * 512), (1, 3, "locked", 7864320 * 512)])

        code, out, err = self.orsel("status", "--json", "--drive", "1")
        self.assertEqual((code, err), (0, ""))
        status = json.loads(out)
        self.assertLessEqual(STATUS_KEYS, set(status), status)
        self.assertEqual((status["formatVersion"], status["lockState"], status["lockStateName"]),
                         (1, 3, "locked"))
        self.assertEqual((status["erasePeriodSeconds"], status["expired"], status["clockValid"]),
                         (30 * 86400, False, True))
        self.assertEqual([area["type"] for area in status["areas"]], ["normal", "protected"])

        code, out, err = self.orsel("--drive", "1", "status")
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith("ロック状態: 3 ("), out)

        # A wrong password is exit status 3, the right one 0.
        code, out, err = self.orsel("--drive", "1", "unlock", stdin="wrong\n")
        self.assertEqual((code, out), (3, ""), err)
        self.assert_said(err, "wrong password")
        code, out, err = self.orsel("--drive", "1", "unlock", stdin=PASSWORD + "\n")
        self.assertEqual((code, out), (0, ""), err)
        self.assert_said(err, "unlocked")

    def raw_records(self, out):
        """{heading: bytes} of status --raw, each line's offset checked."""
        records = {}
        for block in out.strip("\n").split("\n\n"):
            heading, *lines = block.split("\n")
            shown = bytearray()
            for line in lines:
                self.assertEqual(int(line[:4], 16), len(shown), line)
                hex_part = line[6:6 + 47].rstrip()
                shown += bytes.fromhex(hex_part)
            records[heading] = bytes(shown)
        return records

    def test_raw_status_shows_every_record_and_the_period_exactly(self):
        self.vdrive("create", "--clock-valid", "one")
        # 999 minutes: no whole number of days, shown exactly.
        code, out, err = self.orsel("setup", "--limit", "3", "--erase-after", "999m",
                                    stdin=f"{PASSWORD}\n{PASSWORD}\n")
        self.assertEqual(code, 0, err)

        code, out, err = self.orsel("status", "--raw")
        self.assertEqual((code, err), (0, ""))
        records = self.raw_records(out)
        self.assertEqual(list(records), ["DeviceStatus (36 bytes)", "AreaTable (512 bytes)",
                                         "TimeStatus (28 bytes)"], out)
        self.assertEqual([len(r) for r in records.values()], [36, 512, 28])
        self.assertEqual(records["DeviceStatus (36 bytes)"][0x21] & 0x07, 3)
        table = records["AreaTable (512 bytes)"]
        self.assertEqual(table[4:12], (7864320).to_bytes(8, "big"))
        self.assertEqual(records["TimeStatus (28 bytes)"][22:26], (999 * 60).to_bytes(4, "big"))
        self.assertIn("erasePeriodSeconds = 59940\n", out)
        self.assertIn("lockState = 3 (locked)", out)

        code, out, err = self.orsel("status")
        self.assertEqual(code, 0, err)
        self.assertIn("自動消去期間: 16 時間 39 分\n", out)

        code, out, err = self.orsel("status", "--raw", "--json")
        self.assertEqual((code, out), (2, ""), err)
        self.assert_said(err, "--raw with --json")

    def test_raw_status_shows_the_error_record_of_a_failed_read(self):
        test_build = os.path.join(os.path.dirname(VDRIVE), "test-build")
        if not os.path.exists(os.path.join(test_build, "orsel-vdrive")):
            self.skipTest("no test build of the library")
        self.env["LD_LIBRARY_PATH"] = test_build
        subprocess.run([os.path.join(test_build, "orsel-vdrive"), "create", "one"], env=self.env, check=True,
                       capture_output=True)
        subprocess.run([os.path.join(test_build, "orsel-vdrive"), "fail", "one", "GetAreaInfos", "--sense",
                        "02-04-00"], env=self.env, check=True, capture_output=True)
        code, out, err = self.orsel("status", "--raw")
        self.assertEqual(code, 1, err)
        self.assert_said(err, "failed read")
        self.assertIn("SENSE: 02-04-00", err)
        records = self.raw_records(out)
        self.assertEqual(list(records), ["DeviceStatus (36 bytes)",
                                         "ErrorInfo (8 bytes) of the failed ORSEL_GetAreaInfos",
                                         "TimeStatus (28 bytes)"], out)
        self.assertEqual(records["ErrorInfo (8 bytes) of the failed ORSEL_GetAreaInfos"][4:7], b"\x02\x04\x00")

    def test_help_and_version_are_standard_output(self):
        for args in (["--help"], ["status", "--help"], ["--version"]):
            code, out, err = self.orsel(*args)
            self.assertEqual((code, err), (0, ""), args)
            self.assertTrue(out, args)
        self.assertTrue(self.orsel("--version")[1].startswith("orsel "))


if __name__ == "__main__":
    ORSEL, VDRIVE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]])
