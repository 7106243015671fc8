"""A drive's life through both programs: configured, unlocked, its password
changed, lost after too many wrong passwords, and reset."""

import unittest

from orsel_e2e import SystemTest, states, wait_for

PASSWORD = "Orsel-pass1"
NEW_PASSWORD = "Second-pass2"
WRONG = "not-the-password"

SETTINGS = "Orsel設定"
AUTH = "Orselパスワード認証"
AUTH_FAILED = "認証に失敗しました。"
AUTH_OK = "認証に成功しました。"
DRIVE_LOST = "Orselドライブが失われました。"


class DriveLifecycleTest(SystemTest):
    def configure_new_drive(self, period="5", in_minutes=True):
        s = self.session
        settings = s.start("Settings")
        main = settings.window(SETTINGS)
        s.click(settings.control(main, "push button", "領域設定"))
        self.answer_box(settings, "通常領域 1920MB, 保護領域 1920MBで領域設定を行います。", button="はい(Y)")

        s.click(settings.control(main, "push button", "パスワード設定"))
        s.fill_set_password_dialog(settings, PASSWORD, "3")

        s.click(settings.control(main, "check box", "有効"))
        if in_minutes:
            s.click(settings.control(main, "radio button", "分(テスト用)"))
        s.focus_window(settings, SETTINGS)
        period_edit = settings.control(main, "text", "暗号化キー自動消去")
        s.click(period_edit)
        s.type_into(period_edit, period)
        s.click(settings.control(main, "push button", "OK"))
        self.assertTrue(settings.ended(), "Settings did not close after OK")

    def change_password(self, retry_limit="3", settings=None):
        s = self.session
        settings = settings or s.start("Settings")
        main = settings.window(SETTINGS)
        s.click(settings.control(main, "push button", "パスワード設定"))
        s.fill_change_password_dialog(settings, PASSWORD, NEW_PASSWORD, retry_limit)
        s.click(settings.control(main, "push button", "OK"))
        self.assertTrue(settings.ended(), "Settings did not close after OK")

    def test_configure_unlock_change_lose_and_reset(self):
        s = self.session
        s.vdrive("create", "--clock-valid", "drive")

        # 1. A new drive is configured in one OK and locks on reconnection.
        self.configure_new_drive()
        drive = s.drive("drive")
        self.assertEqual(drive["lockState"], 3)
        self.assertEqual(drive["erasePeriodSeconds"], 300)
        self.assertEqual(drive["retryLimit"], 3)
        self.assertTrue(drive["keyPresent"])
        self.assertEqual(len(drive["areas"]), 2)

        # 2. A wrong password keeps Auth open and counts; the right one unlocks.
        auth = self.authenticate(WRONG, AUTH_FAILED)
        self.assertIsNone(auth.process.poll(), "Auth must stay open after a wrong password")
        self.assertEqual(s.drive("drive")["failedAttempts"], 1)
        s.focus_window(auth, AUTH)
        s.key("ctrl+a", "BackSpace")
        s.type_into(auth.control(auth.window(AUTH), "password text", "パスワードの入力"), PASSWORD)
        s.key("Return")
        self.answer_box(auth, AUTH_OK)
        self.assertTrue(auth.ended())
        drive = s.drive("drive")
        self.assertEqual(drive["lockState"], 4)
        self.assertEqual(drive["failedAttempts"], 0)

        # 3. Settings changes the password; after a reconnection only the new one opens the drive.
        self.change_password()
        self.assertEqual(s.drive("drive")["erasePeriodSeconds"], 300, "the untouched period is kept")
        s.vdrive("set", "drive", "--lock-state", "3")
        auth = self.authenticate(PASSWORD, AUTH_FAILED)
        auth.stop()
        auth = self.authenticate(NEW_PASSWORD, AUTH_OK)
        self.assertTrue(auth.ended())

        # 4. Wrong passwords beyond the limit lose the drive; the reset makes it new again.
        s.vdrive("set", "drive", "--lock-state", "3")
        auth = self.authenticate(WRONG, AUTH_FAILED)
        for _ in range(3):
            s.focus_window(auth, AUTH)
            s.key("Return")
            _, text = auth.message_box()
            if text == DRIVE_LOST:
                break
            self.answer_box(auth, AUTH_FAILED)
        self.answer_box(auth, DRIVE_LOST)
        self.assertTrue(auth.ended())
        self.assertEqual(s.drive("drive")["lockState"], 5)

        settings = s.start("Settings")
        self.answer_box(settings, DRIVE_LOST)
        main = settings.window(SETTINGS)
        s.click(settings.control(main, "push button", "領域消去"))
        self.answer_box(settings, "領域設定を初期化しても良いですか？", button="はい(Y)")
        self.assertTrue(settings.ended(), "Settings did not close after the reset")
        drive = s.drive("drive")
        self.assertEqual(drive["lockState"], 0)
        self.assertFalse(drive["keyPresent"])

        # No password ever reaches the programs' output.
        for program in s.programs:
            output = program.output()
            for secret in (PASSWORD, NEW_PASSWORD, WRONG):
                self.assertNotIn(secret, output)

    def test_password_change_after_a_failed_period_read_keeps_the_period(self):
        """Settings could not read the drive's period at start-up, so its form
        shows the erasure off; changing only the password must leave the
        drive's 30 days as they are, not switch the erasure off."""
        s = self.session
        s.vdrive("create", "--clock-valid", "drive")
        self.configure_new_drive(period="30", in_minutes=False)
        self.assertEqual(s.drive("drive")["erasePeriodSeconds"], 2592000)
        s.vdrive("set", "drive", "--lock-state", "4")
        # Start-up reads the time status twice: the clock, then the period.
        s.vdrive("fail", "drive", "GetTimeStatus", "--after", "1", "--error", "5")

        settings = s.start("Settings")
        window, text = settings.message_box()
        self.assertIn("ERROR: 5", text)
        s.click(settings.control(window, "push button", "OK"))
        wait_for(lambda: window not in settings.windows(), "the error box to close")
        main = settings.window(SETTINGS)
        self.assertNotIn("checked", states(settings.control(main, "check box", "有効")))

        self.change_password(retry_limit="5", settings=settings)
        drive = s.drive("drive")
        self.assertEqual(drive["retryLimit"], 5, "the password change ran")
        self.assertEqual(drive["erasePeriodSeconds"], 2592000, "the period the form never showed is kept")
        self.assertFalse([f for f in drive["scriptedFailures"] if f["remaining"] > 0], "the period read failed")


if __name__ == "__main__":
    unittest.main()
