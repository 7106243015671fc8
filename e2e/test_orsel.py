"""orsel on virtual drives: a drive's whole life from a terminal, the same
drive passed between orsel, Settings and Auth, every gate and failure once,
and no password anywhere it could be read."""

import json
import os
import signal
import subprocess
import time
import unittest

from orsel_e2e import TIMEOUT, SystemTest, wait_for
from orsel_terminal import Shell, Terminal
import test_lifecycle
from test_lifecycle import AUTH_OK, DRIVE_LOST
from test_lifecycle import NEW_PASSWORD as NEW_DIALOG_PASSWORD
from test_lifecycle import PASSWORD as DIALOG_PASSWORD

# No other suite types these: the suites run side by side, and the check that
# no command line on the machine holds a password sees their xdotool too.
PASSWORD = "Term-pass1"
NEW_PASSWORD = "Term-second2"
WRONG = "not-the-term-pw"

SECRETS = (PASSWORD, NEW_PASSWORD, WRONG)
AUTH_FAILED = "認証に失敗しました。"
EVERY_ATTEMPT_COUNTS = "ドライブは間違ったパスワードをすべて数えます。"
NOT_NEEDED = "認証の必要はありません。"
DEVICE_ERROR = "orsel: SCSIコマンドのエラーが発生しました。\norsel: "
SETUP_LEFT_PART_WAY = "orsel reset で初期化してから、もう一度 orsel setup を実行して下さい。"


def said(*lines):
    """Standard error as orsel writes it: every line names the program."""
    return "".join(f"orsel: {line}\n" for line in lines)


class OrselTest(SystemTest):
    def setUp(self):
        super().setUp()
        self.orsel_path = os.environ["ORSEL_E2E_ORSEL"]
        self.outputs = []
        self.addCleanup(self.assert_no_secret_in_outputs)

    def orsel(self, *args, stdin="", pass_fds=(), **env_changes):
        """orsel with standard input from a pipe: (exit status, stdout, stderr)."""
        run = subprocess.run([self.orsel_path, *args], input=stdin, capture_output=True, text=True,
                             env=self.session.environment(env_changes), pass_fds=pass_fds, timeout=TIMEOUT)
        self.outputs += [run.stdout, run.stderr]
        return run.returncode, run.stdout, run.stderr

    def status(self):
        code, out, err = self.orsel("status", "--json")
        self.assertEqual(code, 0, err)
        return json.loads(out)

    def terminal(self, *args, typed_ahead=""):
        terminal = Terminal([self.orsel_path, *args], self.session.env, typed_ahead=typed_ahead)
        self.addCleanup(terminal.close)
        return terminal

    def answer(self, terminal, prompt, password):
        """Types `password` at `prompt`, checking first that nothing can see it."""
        terminal.expect(prompt)
        self.assertFalse(terminal.echo_is_on(), f"echo is off at {prompt!r}")
        terminal.type(password)
        self.assert_not_on_any_command_line_or_environment(password, terminal.process.pid)

    def assert_not_on_any_command_line_or_environment(self, secret, pid):
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    self.assertNotIn(secret.encode(), f.read(), f"process {entry}'s command line")
            except OSError:
                continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                environment = f.read()
        except PermissionError:
            return  # not dumpable: not even its own user reads it
        except OSError:
            return  # already gone
        # Only root gets here.
        self.assertNotIn(secret.encode(), environment)

    def finish(self, terminal, expected_status):
        code, out, err, echoed = terminal.finish()
        self.outputs += [out, err, echoed]
        self.assertEqual(code, expected_status, f"stdout {out!r}, stderr {err!r}")
        return out, err

    def assert_no_secret_in_outputs(self):
        for output in self.outputs:
            for secret in SECRETS:
                self.assertNotIn(secret, output)

    def test_english_under_an_english_locale(self):
        """The catalogue the dialogs use speaks for orsel too: its own texts,
        the shared rules' texts and the plural forms; Japanese otherwise."""
        s = self.session
        s.vdrive("create", "--clock-valid", "drive")
        english = {"LANG": "en_US.UTF-8"}
        code, out, _ = self.orsel("--help", **english)
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith("Usage: orsel [--drive N] COMMAND [OPTIONS]"), out)
        code, out, _ = self.orsel("--help", LANG="C.UTF-8")
        self.assertTrue(out.startswith("使い方: orsel"), out)

        code, _, err = self.orsel("setup", "--limit", "2", "--erase-after", "1d",
                                  stdin=f"{PASSWORD}\n{PASSWORD}\n", **english)
        self.assertEqual(code, 0, err)
        self.assertIn("The drive will get a normal area of 1920\u00a0MB and a protected area of 1920\u00a0MB.", err)
        code, out, _ = self.orsel("status", **english)
        self.assertEqual(code, 0)
        for line in ("Lock state: 3 (waiting for the password)\n", "Automatic erasure: 1\u00a0day\n",
                     "Time left: 1\u00a0d 0\u00a0min\n"):
            self.assertIn(line, out)
        self.assertNotRegex(out, "[\u3040-\u30ff\u4e00-\u9fff]", "no Japanese left")
        code, _, err = self.orsel("unlock", stdin=f"{WRONG}\n", **english)
        self.assertEqual((code, err.strip().splitlines()[-1]), (3, "orsel: Authentication failed."))

    def test_a_whole_life_from_the_terminal(self):
        s = self.session
        s.vdrive("create", "--clock-valid", "drive")

        # Set up: two equal areas, the password asked twice, never echoed.
        terminal = self.terminal("setup", "--limit", "2", "--erase-after", "7d")
        self.answer(terminal, "新しいパスワード: ", PASSWORD)
        self.answer(terminal, "新しいパスワード(確認): ", PASSWORD)
        _, err = self.finish(terminal, 0)
        self.assertIn("通常領域 1920MB, 保護領域 1920MBで領域設定を行います。", err)
        drive = s.drive("drive")
        self.assertEqual((drive["lockState"], drive["retryLimit"], drive["erasePeriodSeconds"]), (3, 2, 604800))
        self.assertTrue(drive["keyPresent"])
        self.assertEqual([a["areaType"] for a in drive["areas"]], [0, 64])

        status = self.status()
        self.assertEqual(status["lockState"], 3)
        self.assertEqual(status["areas"], [{"type": "normal", "megabytes": 1920, "bytes": 1920 << 20},
                                           {"type": "protected", "megabytes": 1920, "bytes": 1920 << 20}])
        self.assertEqual((status["erasePeriodSeconds"], status["remainingSeconds"]), (604800, 604800))
        self.assertEqual((status["clockValid"], status["expired"]), (True, False))
        code, out, _ = self.orsel("status")
        self.assertEqual(code, 0)
        self.assertIn("ロック状態: 3 (パスワード認証待ち)\n", out)
        self.assertIn("残り時間: 7 日 0 分\n", out)

        # Unlock: a wrong password, the warning, the right one.
        terminal = self.terminal("unlock")
        self.answer(terminal, "パスワード: ", WRONG)
        terminal.expect(AUTH_FAILED)
        terminal.expect(EVERY_ATTEMPT_COUNTS)
        self.assertEqual(s.drive("drive")["failedAttempts"], 1)
        self.answer(terminal, "パスワード: ", PASSWORD)
        _, err = self.finish(terminal, 0)
        self.assertTrue(err.endswith(said(AUTH_OK)), err)
        self.assertEqual((s.drive("drive")["lockState"], s.drive("drive")["failedAttempts"]), (4, 0))

        # A new password and limit; the period stays as the drive holds it.
        terminal = self.terminal("change-password", "--limit", "3")
        for prompt, password in (("現在のパスワード: ", PASSWORD), ("新しいパスワード: ", NEW_PASSWORD),
                                 ("新しいパスワード(確認): ", NEW_PASSWORD)):
            self.answer(terminal, prompt, password)
        self.finish(terminal, 0)
        drive = s.drive("drive")
        self.assertEqual((drive["retryLimit"], drive["erasePeriodSeconds"]), (3, 604800))

        self.assertEqual(self.orsel("set-erase-period", "5m")[0], 0)
        self.assertEqual(s.drive("drive")["erasePeriodSeconds"], 300)

        # Only the new password opens it now; without a terminal, one try per run.
        s.vdrive("set", "drive", "--lock-state", "3")
        self.assertEqual(self.orsel("unlock", stdin=PASSWORD + "\n" + NEW_PASSWORD + "\n")[:2], (3, ""))
        self.assertEqual(self.orsel("unlock", stdin=NEW_PASSWORD + "\n")[0], 0)

        # Wrong passwords up to the limit lose the drive.
        s.vdrive("set", "drive", "--lock-state", "3")
        endings = [self.orsel("unlock", stdin=WRONG + "\n") for _ in range(4)]
        self.assertEqual([code for code, _, _ in endings[:3]], [3, 3, 3])
        self.assertEqual(endings[3], (1, "", said(DRIVE_LOST)))
        self.assertEqual(s.drive("drive")["lockState"], 5)
        self.assertEqual(self.status()["lockState"], 5)

        # Reset: refused without a terminal, asked on one.
        code, _, err = self.orsel("reset")
        self.assertEqual(code, 2)
        self.assertEqual(s.drive("drive")["lockState"], 5)
        terminal = self.terminal("reset")
        terminal.expect("領域設定を初期化しても良いですか？ [y/N] ")
        terminal.type("y")
        self.finish(terminal, 0)
        drive = s.drive("drive")
        self.assertEqual(drive["lockState"], 0)
        self.assertFalse(drive["keyPresent"])
        self.assertEqual(self.status()["areas"], [{"type": "normal", "unallocated": True}])

    def test_echo_comes_back_when_interrupted_at_the_prompt(self):
        self.session.vdrive("create", "--clock-valid", "drive")
        self.orsel("setup", "--limit", "3", "--erase-after", "off", stdin=f"{PASSWORD}\n{PASSWORD}\n")
        terminal = self.terminal("unlock")
        terminal.expect("パスワード: ")
        self.assertFalse(terminal.echo_is_on())
        terminal.process.send_signal(signal.SIGINT)
        self.assertEqual(terminal.process.wait(TIMEOUT), -signal.SIGINT)
        self.assertTrue(terminal.echo_is_on())
        self.assertEqual(self.session.drive("drive")["failedAttempts"], 0)

    def assert_shell_reads_only_what_comes_next(self, terminal):
        """The terminal echoes, and its next reader gets nothing typed before."""
        self.assertTrue(terminal.echo_is_on())
        os.write(terminal.master, b"after\n")
        self.assertEqual(os.read(terminal.slave, 100), b"after\n")

    def test_every_signal_that_ends_or_stops_orsel_at_the_prompt_gives_the_terminal_back(self):
        """Not only Ctrl+C: whatever signal ends orsel at a password prompt
        leaves the terminal echoing, with the half-typed line dropped; one
        that stops it does so until it is continued, and then asks again."""
        self.drive_with_a_password()
        for ending in (signal.SIGHUP, signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2, signal.SIGPROF,
                       signal.SIGVTALRM, signal.SIGXFSZ, signal.SIGRTMIN, signal.SIGRTMAX):
            with self.subTest(signal=ending.name if hasattr(ending, "name") else int(ending)):
                terminal = self.terminal("unlock", typed_ahead="half-typed")
                terminal.expect("パスワード: ")
                self.assertFalse(terminal.echo_is_on())
                terminal.process.send_signal(ending)
                self.assertEqual(terminal.process.wait(TIMEOUT), -ending)
                self.assert_shell_reads_only_what_comes_next(terminal)
                terminal.close()
        # A stop needs job control: the kernel drops it for a process no shell could continue.
        for stopping in (signal.SIGTTIN, signal.SIGTTOU, signal.SIGTSTP):
            with self.subTest(signal=stopping.name):
                shell = Shell(["dash", "-i"], self.session.env)
                self.addCleanup(shell.close)
                shell.type(f"{self.orsel_path} unlock")
                shell.expect("パスワード: ")
                os.kill(self.child_of(shell.process.pid), stopping)
                shell.expect("Stopped")
                shell.expect(Shell.PROMPT)
                self.assertTrue(shell.echo_is_on())
                shell.type("fg")
                shell.expect("パスワード: ")
                self.assertFalse(shell.echo_is_on())
                shell.type(PASSWORD)
                shell.expect(AUTH_OK)
                shell.expect(Shell.PROMPT)
                shell.type("echo status=$?")
                shell.expect("status=0")
                self.outputs.append(shell.screen.decode(errors="replace"))
                self.session.vdrive("set", "drive", "--lock-state", "3")
        self.assertEqual(self.session.drive("drive")["failedAttempts"], 0)

    @staticmethod
    def child_of(parent):
        """The one process whose parent is `parent`."""
        def find():
            for entry in os.listdir("/proc"):
                try:
                    with open(f"/proc/{entry}/stat") as f:
                        if entry.isdigit() and int(f.read().rsplit(")", 1)[1].split()[1]) == parent:
                            return int(entry)
                except (OSError, ValueError, IndexError):
                    continue
            return None
        return wait_for(find, f"a child of {parent}")

    def drive_with_a_password(self, limit="3"):
        self.session.vdrive("create", "--clock-valid", "drive")
        code, _, err = self.orsel("setup", "--limit", limit, "--erase-after", "off", stdin=f"{PASSWORD}\n{PASSWORD}\n")
        self.assertEqual(code, 0, err)

    def test_nothing_typed_ahead_is_echoed_or_left_for_the_shell(self):
        """Echo stays off from the first prompt to the end: the next try typed
        during the key check and the pause after a wrong one is taken as the
        next answer, unseen; what is typed beyond the last answer is dropped."""
        self.drive_with_a_password()
        terminal = self.terminal("unlock")
        self.answer(terminal, "パスワード: ", WRONG)
        terminal.expect(AUTH_FAILED)
        # One write: both lines are waiting before orsel can end, however the two processes are scheduled.
        terminal.type(f"{PASSWORD}\ntyped-ahead")
        terminal.expect(EVERY_ATTEMPT_COUNTS)
        self.assertEqual(terminal.process.wait(TIMEOUT), 0)
        self.assertTrue(terminal.echo_is_on(), "the terminal is as it was")
        os.set_blocking(terminal.slave, False)
        with self.assertRaises(BlockingIOError, msg="nothing left for the shell to read"):
            os.read(terminal.slave, 100)
        _, err = self.finish(terminal, 0)
        self.assertTrue(err.endswith(said(AUTH_OK)), err)
        echoed = self.outputs[-1]
        for typed in (WRONG, PASSWORD, "typed-ahead"):
            self.assertNotIn(typed, echoed)
        self.assertEqual(self.session.drive("drive")["lockState"], 4)

    def test_stopped_at_a_prompt_and_continued_under_bash_and_dash(self):
        """Ctrl+Z gives the shell its terminal back as it was (dash keeps what
        it is given); fg turns echo off again and asks again."""
        self.drive_with_a_password()
        for shell in (["bash", "--norc", "--noprofile", "-i"], ["dash", "-i"]):
            with self.subTest(shell=shell[0]):
                self.session.vdrive("set", "drive", "--lock-state", "3")
                terminal = Shell(shell, self.session.env)
                self.addCleanup(terminal.close)
                terminal.type(f"{self.orsel_path} unlock")
                terminal.expect("パスワード: ")
                terminal.suspend()
                terminal.expect("Stopped")
                terminal.expect(Shell.PROMPT)
                if shell[0] == "dash":
                    self.assertTrue(terminal.echo_is_on())
                terminal.type(": the shell echoes")
                terminal.expect(": the shell echoes")
                terminal.type("fg")
                terminal.expect("パスワード: ")
                self.assertFalse(terminal.echo_is_on())
                terminal.type(PASSWORD)
                terminal.expect(AUTH_OK)
                terminal.expect(Shell.PROMPT)
                terminal.type("echo status=$?")
                terminal.expect("status=0")
                terminal.type(": echoed again")
                terminal.expect(": echoed again")
                self.outputs.append(terminal.screen.decode(errors="replace"))
                self.assertEqual(self.session.drive("drive")["lockState"], 4)

    def test_an_endless_line_ends_at_once_as_a_usage_error(self):
        self.drive_with_a_password(limit="1")
        orsel = self.orsel_path
        for what, command in (("no text", f"{orsel} unlock --password-fd 9 9</dev/zero"),
                              ("too long", f"tr '\\0' x </dev/zero | {orsel} unlock")):
            run = subprocess.Popen(["sh", "-c", command], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=self.session.env, start_new_session=True)
            try:
                run.wait(TIMEOUT)
            except subprocess.TimeoutExpired:
                os.killpg(run.pid, signal.SIGKILL)
                run.wait()
                self.fail(f"{what}: orsel still reading after {TIMEOUT:.0f} s")
            self.assertEqual(run.returncode, 2, what)
            self.assertEqual(self.session.drive("drive")["failedAttempts"], 0, what)
        self.assertEqual(self.session.drive("drive")["lockState"], 3)

    def test_several_drives_by_their_index(self):
        s = self.session
        s.vdrive("create", "--clock-valid", "one")
        s.vdrive("create", "--clock-valid", "two")
        names = s.vdrive("list").split()
        code, _, err = self.orsel("status")
        self.assertEqual(code, 4)
        self.assertIn("--drive", err)

        code, _, err = self.orsel("--drive", "1", "setup", "--limit", "3", "--erase-after", "off",
                                  stdin=f"{PASSWORD}\n{PASSWORD}\n")
        self.assertEqual(code, 0, err)
        self.assertEqual([s.drive(name)["lockState"] for name in names], [0, 3])
        code, out, _ = self.orsel("list", "--json")
        self.assertEqual(code, 0)
        listed = json.loads(out)
        self.assertEqual(listed["formatVersion"], 1)
        self.assertEqual([(d["index"], d["lockState"], d["lockStateName"]) for d in listed["drives"]],
                         [(0, 0, "open"), (1, 3, "locked")])
        self.assertEqual(listed["drives"][1]["totalBytes"], 7864320 * 512)
        code, out, _ = self.orsel("list")
        self.assertEqual(out.splitlines()[1], "1  3 (パスワード認証待ち)  合計容量 3840MB")

        code, out, _ = self.orsel("status", "--json", "--drive", "1")
        status = json.loads(out)
        self.assertEqual((status["formatVersion"], status["lockState"], status["lockStateName"]), (1, 3, "locked"))
        self.assertEqual((status["totalBytes"], status["freeBytes"]), (7864320 * 512, 0))
        self.assertEqual([a["bytes"] for a in status["areas"]], [1920 << 20, 1920 << 20])
        self.assertEqual(self.orsel("unlock", "--drive", "0", stdin=PASSWORD + "\n")[:2], (1, ""))
        self.assertEqual(self.orsel("unlock", "--drive", "1", stdin=PASSWORD + "\n")[0], 0)
        self.assertEqual(s.drive(names[1])["lockState"], 4)
        code, _, err = self.orsel("status", "--drive", "2")
        self.assertEqual((code, err), (4, said("その番号のドライブはありません: 2")))

        # Declined at the question: nothing done, exit status 1.
        terminal = self.terminal("reset", "--drive", "1")
        terminal.expect("[y/N] ")
        terminal.type("n")
        self.finish(terminal, 1)
        self.assertEqual(s.drive(names[1])["lockState"], 4)

    def stand_in_agent(self, *answers):
        """A systemd-ask-password first on PATH: it writes its arguments to a
        log, a line per run, and answers the next of `answers`; none left, it
        fails as a cancelled one does."""
        folder = os.path.join(self.session.dir, "agent")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "answers"), "w") as f:
            f.write("".join(answer + "\n" for answer in answers))
        log = os.path.join(folder, "log")
        open(log, "w").close()
        agent = os.path.join(folder, "systemd-ask-password")
        with open(agent, "w") as f:
            f.write(f"""#!/bin/sh
echo "$*" >> {log}
answer=$(head -n 1 {folder}/answers) || exit 1
[ -n "$answer" ] || exit 1
sed -i 1d {folder}/answers
printf '%s\\n' "$answer"
""")
        os.chmod(agent, 0o755)
        return log, folder + os.pathsep + self.session.env["PATH"]

    def runs_of(self, log):
        with open(log) as f:
            return f.read().splitlines()

    def test_ask_password_for_the_boot_unit(self):
        s = self.session
        log, path = self.stand_in_agent(PASSWORD)
        code, _, _ = self.orsel("unlock", "--ask-password", PATH=path)
        self.assertEqual((code, self.runs_of(log)), (4, []), "no drive: nothing asked")

        s.vdrive("create", "--clock-valid", "drive")
        self.assertEqual(self.orsel("setup", "--limit", "5", "--erase-after", "off",
                                    stdin=f"{PASSWORD}\n{PASSWORD}\n")[0], 0)
        s.vdrive("set", "drive", "--lock-state", "4")
        code, _, err = self.orsel("unlock", "--ask-password", PATH=path)
        self.assertEqual((code, err, self.runs_of(log)), (0, said("ドライブはすでにアンロック状態です。"), []))

        # N wrong answers: N runs, the notice between, each counted on the drive.
        s.vdrive("set", "drive", "--lock-state", "3")
        log, path = self.stand_in_agent(WRONG, WRONG, WRONG, PASSWORD)
        code, _, err = self.orsel("unlock", "--ask-password", "--tries", "2", "--timeout", "7", PATH=path)
        self.assertEqual(code, 3, err)
        self.assertEqual(self.runs_of(log), ["--id=orsel-unlock --timeout=7 Orselドライブのパスワード:"] * 2)
        self.assertEqual(err.count(EVERY_ATTEMPT_COUNTS), 1)
        self.assertEqual(s.drive("drive")["failedAttempts"], 2)

        # The default is three tries; the prompt in the user's language.
        code, _, err = self.orsel("unlock", "--ask-password", PATH=path, LANG="en_US.UTF-8")
        self.assertEqual(code, 0, err)
        self.assertEqual(self.runs_of(log)[2:], ["--id=orsel-unlock Password of the Orsel drive:"] * 2)
        self.assertEqual(s.drive("drive")["lockState"], 4)

        # The agent gives up (cancelled, timed out): a usage error, nothing counted.
        s.vdrive("set", "drive", "--lock-state", "3")
        code, _, err = self.orsel("unlock", "--ask-password", PATH=path)
        self.assertEqual(code, 2, err)
        self.assertEqual(s.drive("drive")["failedAttempts"], 0)

    def test_ask_password_ends_what_the_agent_started(self):
        """An agent whose child outlives it holding orsel's output: orsel
        ends the agent's whole group at --timeout, or when a signal ends
        orsel, so a pipeline after orsel ends then, not when the child would."""
        self.drive_with_a_password()
        folder = os.path.join(self.session.dir, "lingering-agent")
        os.makedirs(folder, exist_ok=True)
        agent = os.path.join(folder, "systemd-ask-password")
        with open(agent, "w") as f:
            f.write(f"""#!/bin/sh
sleep 300 &
echo $! > {folder}/sleeper
exec sleep 300
""")
        os.chmod(agent, 0o755)
        env = self.session.environment({"PATH": folder + os.pathsep + self.session.env["PATH"]})
        self.addCleanup(self.end_sleeper, os.path.join(folder, "sleeper"))
        # A hang guard, well short of the sleeper's end.
        run = subprocess.run(["sh", "-c", f"'{self.orsel_path}' unlock --ask-password --timeout 3 2>&1 | cat"],
                             capture_output=True, text=True, env=env, timeout=60)
        self.outputs += [run.stdout, run.stderr]
        self.assertIn("--timeout の時間内に systemd-ask-password からパスワードを受け取れませんでした。", run.stdout)
        with open(os.path.join(folder, "sleeper")) as f:
            sleeper = int(f.read())
        wait_for(lambda: self.ended(sleeper), "the agent's child ended")
        self.assertEqual(self.session.drive("drive")["failedAttempts"], 0)

        # No time limit of its own: timeout(1) ends orsel with SIGTERM, and the agent's group first.
        os.remove(os.path.join(folder, "sleeper"))
        run = subprocess.run(["sh", "-c", f"timeout 3 '{self.orsel_path}' unlock --ask-password --timeout 0 "
                              "</dev/null 2>&1 | cat"], capture_output=True, text=True, env=env, timeout=60)
        self.outputs += [run.stdout, run.stderr]
        with open(os.path.join(folder, "sleeper")) as f:
            sleeper = int(f.read())
        self.assertTrue(self.ended(sleeper), "the agent's child outlived orsel")
        self.assertEqual(self.session.drive("drive")["failedAttempts"], 0)

    def agent_asking_on_the_terminal(self):
        """A systemd-ask-password that asks on the terminal with echo off, as
        the real one does with no password agent running: PATH with it first."""
        folder = os.path.join(self.session.dir, "terminal-agent")
        os.makedirs(folder, exist_ok=True)
        agent = os.path.join(folder, "systemd-ask-password")
        with open(agent, "w") as f:
            f.write("""#!/bin/sh
stty -echo
printf 'agent asks: ' >&2
IFS= read -r answer
stty echo
printf '%s\\n' "$answer"
""")
        os.chmod(agent, 0o755)
        return f"PATH={folder}:$PATH"

    def test_ask_password_from_a_terminal_hands_it_to_the_agent(self):
        """The agent asks on orsel's terminal (no password agent running) from
        a process group of its own: it holds the terminal's foreground while
        it asks, as a shell's job would, rather than being stopped for it."""
        self.drive_with_a_password()
        path = self.agent_asking_on_the_terminal()
        shell = Shell(["dash", "-i"], self.session.env)
        self.addCleanup(shell.close)
        shell.type(f"{path} {self.orsel_path} unlock --ask-password --timeout 60")
        shell.expect("agent asks: ")
        shell.type(PASSWORD)
        shell.expect(AUTH_OK)
        shell.expect(Shell.PROMPT)
        shell.type("echo status=$?")
        shell.expect("status=0")
        self.assertTrue(shell.echo_is_on())
        self.outputs.append(shell.screen.decode(errors="replace"))
        self.assertEqual(self.session.drive("drive")["lockState"], 4)

    def test_ask_password_agent_stopped_at_the_terminal_stops_orsel_with_it(self):
        """Ctrl+Z while the agent asks stops only the agent's group; orsel
        follows it, so the shell gets its prompt back on a terminal in orsel's
        modes (dash keeps what it is given). bg lets the agent read from the
        background, which stops it and orsel again; fg gives the agent the
        terminal in its own modes, and the ask goes on."""
        self.drive_with_a_password()
        path = self.agent_asking_on_the_terminal()
        shell = Shell(["dash", "-i"], self.session.env)
        self.addCleanup(shell.close)
        shell.type(f"{path} {self.orsel_path} unlock --ask-password --timeout 120")
        shell.expect("agent asks: ")
        self.assertFalse(shell.echo_is_on())
        orsel = self.child_of(shell.process.pid)
        shell.suspend()
        shell.expect("Stopped")
        shell.expect(Shell.PROMPT)
        self.assertTrue(shell.echo_is_on())
        shell.type(": the shell echoes")
        shell.expect(": the shell echoes")
        shell.expect(Shell.PROMPT)

        shell.type("bg")
        # Its line, then the prompt once the job is continued.
        shell.expect("unlock --ask-password --timeout 120")
        shell.expect(Shell.PROMPT)
        wait_for(lambda: self.stopped(orsel), "orsel stopped again by its agent's read from the background")
        shell.type("jobs")
        shell.expect("Stopped")
        shell.expect(Shell.PROMPT)
        self.assertTrue(shell.echo_is_on())

        shell.type("fg")
        wait_for(lambda: not shell.echo_is_on(), "the agent's modes back with the terminal")
        shell.type(PASSWORD)
        shell.expect(AUTH_OK)
        shell.expect(Shell.PROMPT)
        shell.type("echo status=$?")
        shell.expect("status=0")
        self.assertTrue(shell.echo_is_on())
        self.outputs.append(shell.screen.decode(errors="replace"))
        self.assertEqual(self.session.drive("drive")["lockState"], 4)

    def test_ask_password_timeout_runs_on_while_stopped(self):
        """--timeout bounds the ask in time, stopped or not: continued past
        it, orsel ends the agent at once, and the terminal the agent left
        without echo is given back in orsel's modes."""
        self.drive_with_a_password()
        path = self.agent_asking_on_the_terminal()
        shell = Shell(["dash", "-i"], self.session.env)
        self.addCleanup(shell.close)
        shell.type(f"{path} {self.orsel_path} unlock --ask-password --timeout 2")
        shell.expect("agent asks: ")
        shell.suspend()
        shell.expect("Stopped")
        shell.expect(Shell.PROMPT)
        time.sleep(3)
        # An answer typed at once is too late: nothing is tried.
        shell.type("fg; echo status=$?")
        shell.type(": late-answer")
        shell.expect("--timeout の時間内に systemd-ask-password からパスワードを受け取れませんでした。")
        shell.expect("status=2")
        shell.expect(Shell.PROMPT)
        self.assertTrue(shell.echo_is_on())
        self.outputs.append(shell.screen.decode(errors="replace"))
        self.assertEqual(self.session.drive("drive")["failedAttempts"], 0)

    @staticmethod
    def stopped(pid):
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "T"

    @staticmethod
    def ended(pid):
        """Gone, or dead and waiting for its parent."""
        try:
            with open(f"/proc/{pid}/stat") as f:
                return f.read().split()[2] == "Z"
        except OSError:
            return True

    def end_sleeper(self, record):
        try:
            with open(record) as f:
                os.kill(int(f.read()), signal.SIGKILL)
        except (OSError, ValueError):
            pass

    def test_gates_and_failures(self):
        s = self.session
        code, _, err = self.orsel("status")
        self.assertEqual((code, err), (4, said("Orselドライブが見つかりません。")))
        s.vdrive("create", "one")
        s.vdrive("create", "two")
        self.assertEqual(self.orsel("unlock")[0], 4)
        s.vdrive("remove", "two")

        # The new drive's clock is invalid: said at start-up, mended by set-clock.
        code, _, err = self.orsel("set-clock")
        self.assertEqual((code, err), (0, said("時刻が不正です。", "時刻同期を行いました。")))
        self.assertFalse(s.drive("one")["clockInvalid"])

        refusals = [
            (("unlock",), NOT_NEEDED),
            (("change-password", "--limit", "3"), "このドライブでは、パスワードと自動消去の期間は設定できません。"),
        ]
        for args, text in refusals:
            code, _, err = self.orsel(*args, stdin=f"{PASSWORD}\n{PASSWORD}\n{PASSWORD}\n")
            self.assertEqual((code, err), (1, said(text)), args)

        failures = [
            (("status",), "GetDeviceStatus", ("--error", "5"), "ERROR: 5"),
            (("status", "--json"), "GetAreaInfos", ("--sense", "02-04-00"), "SENSE: 02-04-00"),
            (("setup", "--limit", "3", "--erase-after", "1d"), "SetEncryptionInfo", ("--error", "7"), "ERROR: 7"),
        ]
        for args, operation, error, detail in failures:
            s.vdrive("fail", "one", operation, *error)
            code, out, err = self.orsel(*args, stdin=f"{PASSWORD}\n{PASSWORD}\n")
            self.assertEqual(code, 1, args)
            self.assertEqual(out, "")
            self.assertIn(DEVICE_ERROR + detail + "\n", err)
            # A setup that stopped past the areas says how to start over.
            self.assertEqual(SETUP_LEFT_PART_WAY in err, args[0] == "setup", err)
        self.assertEqual(s.drive("one")["scriptedFailures"], [])
        # The areas went in before the failure, as in the dialog; a reset starts over.
        self.assertEqual(self.orsel("reset", "--yes")[0], 0)

        # Setup again from the areas on: now it goes through, the password from another descriptor.
        reading, writing = os.pipe()
        os.write(writing, f"{PASSWORD}\n{PASSWORD}\n".encode())
        os.close(writing)
        code, _, err = self.orsel("setup", "--limit", "3", "--erase-after", "off", "--password-fd", str(reading),
                                  stdin="not a password\n", pass_fds=(reading,))
        os.close(reading)
        self.assertEqual(code, 0, err)
        self.assertEqual(self.orsel("unlock", stdin=PASSWORD + "\n")[0], 0)
        code, _, err = self.orsel("setup", "--limit", "3", "--erase-after", "off")
        self.assertEqual((code, err), (1, said("領域設定済みのドライブです。初期設定はできません。")))
        s.vdrive("set", "one", "--level2", "on")
        code, _, err = self.orsel("change-password", "--limit", "3")
        self.assertEqual((code, err), (1, said("L2パスワードが設定されている為、このツールではパスワード変更できません。")))

        # A failure the drive reports on a right password is a device error, not a wrong password.
        s.vdrive("set", "one", "--lock-state", "3", "--level2", "off")
        s.vdrive("fail", "one", "Authenticate", "--error", "9")
        code, _, err = self.orsel("unlock", stdin=PASSWORD + "\n")
        self.assertEqual(code, 1)
        self.assertTrue(err.endswith(DEVICE_ERROR + "ERROR: 9\n"), err)

        for args in (("frob",), ("setup", "--limit", "100", "--erase-after", "1d"), ("set-erase-period", "1000m"),
                     ("unlock", "--password-fd", "77")):
            self.assertEqual(self.orsel(*args)[0], 2, args)

    def test_the_same_drive_through_orsel_settings_and_auth(self):
        s = self.session
        # The dialogs are worked as the lifecycle works them, with its passwords.
        lifecycle = test_lifecycle.DriveLifecycleTest
        s.vdrive("create", "--clock-valid", "drive")
        lifecycle.configure_new_drive(self)
        status = self.status()
        self.assertEqual((status["lockState"], status["erasePeriodSeconds"]), (3, 300))

        self.assertEqual(self.orsel("unlock", stdin=DIALOG_PASSWORD + "\n")[0], 0)
        auth = s.start("Auth")
        self.answer_box(auth, NOT_NEEDED)
        self.assertTrue(auth.ended())

        # Settings keeps the period orsel wrote; Auth opens with the password Settings set.
        self.assertEqual(self.orsel("set-erase-period", "2d")[0], 0)
        lifecycle.change_password(self, retry_limit="4")
        drive = s.drive("drive")
        self.assertEqual((drive["retryLimit"], drive["erasePeriodSeconds"]), (4, 2 * 86400))
        s.vdrive("set", "drive", "--lock-state", "3")
        auth = lifecycle.authenticate(self, NEW_DIALOG_PASSWORD, AUTH_OK)
        self.assertTrue(auth.ended())

        # And orsel changes it back.
        code, _, err = self.orsel("change-password", "--limit", "5",
                                  stdin=f"{NEW_DIALOG_PASSWORD}\n{DIALOG_PASSWORD}\n{DIALOG_PASSWORD}\n")
        self.assertEqual(code, 0, err)
        s.vdrive("set", "drive", "--lock-state", "3")
        self.assertEqual(self.orsel("unlock", stdin=DIALOG_PASSWORD + "\n")[0], 0)
        self.assertEqual(self.status()["lockState"], 4)
        self.assertEqual(s.drive("drive")["retryLimit"], 5)

if __name__ == "__main__":
    unittest.main()
