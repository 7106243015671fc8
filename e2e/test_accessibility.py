"""What assistive technology and a keyboard-only user get from both
programs: names, roles and states in the accessibility tree, and the main
paths done with keys alone."""

import os
import shutil
import unittest

from orsel_e2e import SystemTest, descendants, role, states, wait_for

PASSWORD = "Key-board7"


def by_role(window, role_name):
    return [a for a in descendants(window) if role(a) == role_name]


class AccessibleTreeTest(SystemTest):
    def test_auth_names_every_control_and_never_exposes_the_password(self):
        s = self.session
        s.vdrive("create", "--clock-valid", "drive")
        s.vdrive("set", "drive", "--lock-state", "3")
        auth = s.start("Auth")
        window = auth.window("Orselパスワード認証")
        labels = [a.name for a in by_role(window, "label")]
        self.assertIn("デバイスタイム", labels)
        self.assertIn("パスワードの入力", labels)

        edit = auth.control(window, "password text", "パスワードの入力")
        s.focus_window(auth, "Orselパスワード認証")
        wait_for(lambda: "focused" in states(edit), "the keyboard to start in the password edit")
        authenticate = auth.control(window, "push button", "認証")
        cancel = auth.control(window, "push button", "キャンセル")
        self.assertNotIn("enabled", states(authenticate))
        self.assertIn("enabled", states(cancel))
        self.assertIn("is default", states(authenticate))

        s.type_into(edit, PASSWORD)
        shown = edit.queryText().getText(0, -1)
        self.assertEqual(len(shown), len(PASSWORD))
        self.assertNotIn(PASSWORD, shown)
        self.assertTrue(set(shown) <= {"●", "*", "•"}, shown)
        wait_for(lambda: "enabled" in states(authenticate), "the button enabled by typing")

        s.key("Escape")
        self.assertTrue(auth.ended(), "Escape cancels")

    def test_settings_exposes_buttons_form_and_the_area_list(self):
        s = self.session
        s.vdrive("create", "--clock-valid", "drive")
        settings = s.start("Settings")
        window = settings.window("Orsel設定")
        buttons = {a.name: states(a) for a in by_role(window, "push button")}
        for name in ("OK", "キャンセル", "時刻設定", "領域設定", "領域消去", "パスワード設定"):
            self.assertIn(name, buttons)
        self.assertNotIn("enabled", buttons["OK"])
        self.assertIn("enabled", buttons["領域設定"])
        self.assertNotIn("enabled", buttons["パスワード設定"])
        box = settings.control(window, "check box", "有効")
        self.assertNotIn("enabled", states(box))
        self.assertNotIn("checked", states(box))
        for name in ("日", "分(テスト用)"):
            radio = settings.control(window, "radio button", name)
            self.assertNotIn("checked", states(radio))
        settings.control(window, "text", "暗号化キー自動消去")

        table = by_role(window, "table")[0]
        headers = [a.name for a in by_role(table, "table column header")]
        self.assertEqual(headers, ["ディスク", "タイプ", "容量"])
        cells = [a.name for a in by_role(table, "table cell")]
        self.assertEqual(cells, ["Disk1", "空き領域", "全セクタ"])

        s.click(settings.control(window, "push button", "領域設定"))
        self.answer_box(settings, "通常領域 1920MB, 保護領域 1920MBで領域設定を行います。", button="はい(Y)")
        cells = wait_for(lambda: [a.name for a in by_role(table, "table cell")] if len(by_role(table, "table cell")) == 6
                         else None, "the planned rows")
        self.assertEqual(cells, ["Disk1", "通常領域", "1920MB", "Disk2", "保護領域", "1920MB"])


class MessageBoxTest(SystemTest):
    """What every box shows and tells: its kind as an alert's name and as its
    icon, its text as labels, the program's file name as caption."""

    def copy_named(self, name, new_name):
        path = os.path.join(self.session.dir, new_name)
        shutil.copy2(self.session.bin[name], path)
        return path

    def test_each_kind_of_box_draws_its_icon_under_the_program_file_name(self):
        s = self.session
        for name in ("one", "two"):
            s.vdrive("create", "--clock-valid", name)
        # The caption is the file's name, so a copy under another name carries its own.
        for name, path, caption in (("Settings", None, "Settings"), ("Auth", None, "Auth"),
                                    ("Settings", self.copy_named("Settings", "OrselSetup"), "OrselSetup"),
                                    ("Auth", self.copy_named("Auth", "OrselUnlock"), "OrselUnlock")):
            with self.subTest(caption=caption, kind="Warning"):
                program = s.start(name, path=path)
                _, text = self.assert_box(program, "Warning", caption)
                self.assertEqual(text, "Orselドライブを１台のみ接続して下さい。")
                s.focus_window(program, caption)
                s.key("Return")
                self.assertTrue(program.ended())
        s.vdrive("remove", "two")

        for name in ("Settings", "Auth"):
            with self.subTest(caption=name, kind="Error"):
                s.vdrive("fail", "one", "GetDeviceStatus", "--error", "5")
                program = s.start(name)
                _, text = self.assert_box(program, "Error", name)
                self.assertEqual(text, "SCSIコマンドのエラーが発生しました。\n\nERROR: 5")
                s.focus_window(program, name)
                s.key("Return")
                self.assertTrue(program.ended())

        with self.subTest(caption="Settings", kind="Information"):
            settings = s.start("Settings")
            s.click(settings.control(settings.window("Orsel設定"), "push button", "領域設定"))
            window, text = self.assert_box(settings, "Information", "Settings")
            self.assertEqual(text, "通常領域 1920MB, 保護領域 1920MBで領域設定を行います。")
            buttons = [a for a in descendants(window) if role(a) == "push button"]
            # The labels of the text's language, whatever the locale (C.UTF-8 here).
            self.assertEqual([b.name for b in buttons], ["いいえ(N)", "はい(Y)"])
            self.assertIn("is default", states(buttons[1]))
            s.focus_window(settings, "Settings")
            s.key("Escape")  # the box answers No; the dialog stays
            wait_for(lambda: window not in settings.windows(), "the box to close")
            self.assertIsNone(settings.process.poll())
            table = by_role(settings.window("Orsel設定"), "table")[0]
            self.assertEqual([a.name for a in by_role(table, "table cell")], ["Disk1", "空き領域", "全セクタ"])


class KeyboardOnlyTest(SystemTest):
    def test_configure_with_keys_alone_then_unlock_with_keys_alone(self):
        s = self.session
        s.vdrive("create", "--clock-valid", "drive")
        settings = s.start("Settings")
        main = settings.window("Orsel設定")
        s.focus_window(settings, "Orsel設定")

        s.tab_to(settings, "push button", "領域設定")
        s.key("space")
        settings.message_box()
        s.key("Return")  # Yes is the default answer

        s.tab_to(settings, "push button", "パスワード設定")
        s.key("space")
        s.fill_set_password_dialog(settings, PASSWORD, "2")

        s.focus_window(settings, "Orsel設定")
        s.tab_to(settings, "check box", "有効")
        s.key("space")
        s.tab_to(settings, "radio button", "日")
        s.key("Right")  # the arrow moves to the other unit
        minutes = settings.control(main, "radio button", "分(テスト用)")
        wait_for(lambda: "checked" in states(minutes), "minutes chosen by the arrow key")
        period = s.tab_to(settings, "text", "暗号化キー自動消去")
        s.type_into(period, "7")
        s.key("Return")  # OK is the default button
        self.assertTrue(settings.ended(), "Enter did not apply the settings")
        drive = s.drive("drive")
        self.assertEqual((drive["lockState"], drive["erasePeriodSeconds"], drive["retryLimit"]), (3, 420, 2))

        auth = s.start("Auth")
        window = auth.window("Orselパスワード認証")
        s.focus_window(auth, "Orselパスワード認証")
        s.key("shift+F10")  # the context menu, as the Menu key opens it
        s.key("a")  # its About item, by mnemonic
        about = auth.window("バージョン情報 Auth")
        self.assertIn("Auth Version 1.0", [a.name for a in by_role(about, "label")])
        s.key("Return")
        wait_for(lambda: about not in auth.windows(), "the About box to close")

        s.focus_window(auth, "Orselパスワード認証")
        s.type_into(auth.control(window, "password text", "パスワードの入力"), PASSWORD)
        s.key("Return")
        _, text = auth.message_box()
        self.assertEqual(text, "認証に成功しました。")
        s.key("Return")
        self.assertTrue(auth.ended())
        self.assertEqual(s.drive("drive")["lockState"], 4)


if __name__ == "__main__":
    unittest.main()
