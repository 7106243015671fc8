"""One drive's life in English, read through the accessibility tree: under
LANG=en_US.UTF-8 (a locale this machine need not have generated) both
programs show their English texts; every other system test runs in
Japanese."""

import unittest

from orsel_e2e import SystemTest

PASSWORD = "Orsel-pass1"
NEW_PASSWORD = "Second-pass2"
WRONG = "not-the-password"

SETTINGS = "Orsel Settings"
AUTH = "Orsel Password Authentication"


class EnglishLifecycleTest(SystemTest):
    def setUp(self):
        super().setUp()
        self.session.env["LANG"] = "en_US.UTF-8"

    def authenticate(self, password, expected_box):
        return super().authenticate(password, expected_box, title=AUTH, label="Password")

    def test_configure_unlock_and_change_password(self):
        s = self.session
        s.vdrive("create", "--clock-valid", "drive")

        # Configured: two areas, a password, erasure after 5 minutes.
        settings = s.start("Settings")
        main = settings.window(SETTINGS)
        s.click(settings.control(main, "push button", "Set Areas"))
        self.answer_box(settings, "The drive will get a normal area of 1920\u00a0MB and a protected area of 1920\u00a0MB.",
                        button="Yes")
        s.click(settings.control(main, "push button", "Set Password"))
        s.fill_set_password_dialog(settings, PASSWORD, "3",
                                   texts=("Set Password", "Password", "Confirm", "Failed attempts allowed"))
        s.click(settings.control(main, "check box", "On"))
        s.click(settings.control(main, "radio button", "min (testing)"))
        s.focus_window(settings, SETTINGS)
        period_edit = settings.control(main, "text", "Automatic key erasure")
        s.click(period_edit)
        s.type_into(period_edit, "5")
        s.click(settings.control(main, "push button", "OK"))
        self.assertTrue(settings.ended(), "Settings did not close after OK")
        self.assertEqual(s.drive("drive")["lockState"], 3)

        # Unlocked after a wrong password.
        auth = self.authenticate(WRONG, "Authentication failed.")
        s.focus_window(auth, AUTH)
        s.key("ctrl+a", "BackSpace")
        s.type_into(auth.control(auth.window(AUTH), "password text", "Password"), PASSWORD)
        s.key("Return")
        self.answer_box(auth, "Authentication succeeded.")
        self.assertTrue(auth.ended())
        self.assertEqual(s.drive("drive")["lockState"], 4)

        # The password changed; after a reconnection only the new one opens the drive.
        settings = s.start("Settings")
        main = settings.window(SETTINGS)
        s.click(settings.control(main, "push button", "Set Password"))
        s.fill_change_password_dialog(settings, PASSWORD, NEW_PASSWORD, "3",
                                      texts=("Change Password", "Current password", "New password", "Confirm new",
                                             "Failed attempts allowed"))
        s.click(settings.control(main, "push button", "OK"))
        self.assertTrue(settings.ended(), "Settings did not close after OK")
        s.vdrive("set", "drive", "--lock-state", "3")
        self.authenticate(PASSWORD, "Authentication failed.").stop()
        self.assertTrue(self.authenticate(NEW_PASSWORD, "Authentication succeeded.").ended())


if __name__ == "__main__":
    unittest.main()
