#!/usr/bin/python3
"""orsel metrics and orsel check as the monitoring engines read them, on
virtual drives in every state: promtool's own checks of the exposition, the
node exporter's textfile collector (on loopback, a free port, only that
collector) scraping what --output wrote, promtool's unit test of the alert
rules, the plugin convention of orsel check, and its performance data as
the plugins' own perl module (Monitoring::Plugin) judges it.

  fleet_engines_test.py ORSEL ORSEL_VDRIVE RULES_TEST [unittest arguments]

Exits 77 (skipped) when the engines the chosen tests need are not installed
(packages prometheus, prometheus-node-exporter, libmonitoring-plugin-perl).
"""
import json
import fcntl
import os
import pwd
import re
import signal
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

ORSEL = ""
VDRIVE = ""
RULES_TEST = ""
PROMTOOL = shutil.which("promtool")
NODE_EXPORTER = shutil.which("prometheus-node-exporter", path=os.environ.get("PATH", "") + ":/usr/bin")
PERL = shutil.which("perl")
PASSWORD = "Orsel-Fleet-1"
DAY = 86400
PERIODS = {"30d": 30 * DAY, "720m": 720 * 60}

# The drives, in the order the library lists them (by name): the state
# `orsel-vdrive set` gives after setup (None: left new), the erase period,
# the seconds since the last access, whether the level-2 flag is on.
DRIVES = [
    # name, setup period, lock state, elapsed, level2
    ("a-new", None, None, 0, False),
    ("b-keyset", "30d", 1, 0, False),
    ("c-locked", "30d", 3, 25 * DAY, False),
    ("d-unlocked", "30d", 4, 30 * DAY - 12 * 3600, False),
    ("e-lost", "30d", 5, 0, False),
    ("f-level2", "30d", 2, 0, True),
    ("g-off", "off", 3, 0, False),
    ("h-damaged", None, None, 0, False),
    # A short period: just accessed, and nearly run out.
    ("i-short", "720m", 3, 0, False),
    ("j-short-late", "720m", 3, 10 * 3600, False),
    # A drive file that reads, with an area table orsel list calls damaged.
    ("k-areas-damaged", None, None, 0, False),
]
UNREADABLE = ("h-damaged", "k-areas-damaged")


SERIES = re.compile(r'^([a-zA-Z_:][a-zA-Z0-9_:]*)(?:\{(.*)\})?$')
LABEL = re.compile(r'([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\]|\\.)*)",?')


def drive_series(samples, drive):
    """{(family, ((label, value), ...)): value} of drive N's samples, the
    drive label left out."""
    found = {}
    for series, value in samples.items():
        name, labels = SERIES.match(series).groups()
        labels = dict(LABEL.findall(labels or ""))
        if labels.pop("drive", None) == str(drive):
            found[(name, tuple(sorted(labels.items())))] = value
    return found


def sample_lines(text):
    """{series: value} of an exposition's samples."""
    samples = {}
    for line in text.splitlines():
        if line and not line.startswith("#"):
            series, value = line.rsplit(" ", 1)
            samples[series] = float(value)
    return samples


class Fleet(unittest.TestCase):
    """A folder of drives, one in each state."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="orsel-fleet-")
        cls.drives = os.path.join(cls.root, "drives")
        cls.env = {key: value for key, value in os.environ.items()
                   if key not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "PKEXEC_UID", "SUDO_UID")}
        cls.env.update({"HOME": cls.root, "LANG": "C.UTF-8", "TZ": "UTC", "ORSEL_VDRIVE_DIR": cls.drives})
        for name, period, state, elapsed, level2 in DRIVES:
            # Each set up alone, in a folder of its own, then moved in.
            alone = os.path.join(cls.root, "alone-" + name)
            env = dict(cls.env, ORSEL_VDRIVE_DIR=alone)
            run = lambda *args, **kw: subprocess.run(list(args), env=env, check=True, capture_output=True,
                                                     timeout=60, **kw)
            sectors = ["--sectors", str(2 ** 63)] if name == "k-areas-damaged" else []
            run(VDRIVE, "create", "--clock-valid", *sectors, name)
            if period:
                run(ORSEL, "setup", "--limit", "5", "--erase-after", period,
                    input=f"{PASSWORD}\n{PASSWORD}\n".encode())
                run(VDRIVE, "set", name, "--lock-state", str(state), "--level2", "on" if level2 else "off",
                    "--elapsed", str(elapsed))
            os.makedirs(cls.drives, mode=0o700, exist_ok=True)
            os.rename(os.path.join(alone, name + ".vdrive"), os.path.join(cls.drives, name + ".vdrive"))
        with open(os.path.join(cls.drives, "h-damaged.vdrive"), "r+b") as damaged:
            damaged.seek(8)
            damaged.write(b"\xff" * 64)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, True)

    def orsel(self, *args, env=None, drives=None, **kw):
        env = dict(env or self.env)
        if drives is not None:
            env["ORSEL_VDRIVE_DIR"] = drives
        run = subprocess.run([ORSEL, *args], env=env, capture_output=True, text=True, timeout=60, **kw)
        return run.returncode, run.stdout, run.stderr

    def index(self, name):
        return [drive[0] for drive in DRIVES].index(name)


class MetricsFormat(Fleet):
    def promtool_check(self, text):
        checked = subprocess.run([PROMTOOL, "check", "metrics"], input=text, capture_output=True, text=True,
                                 timeout=60)
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""), text)

    def test_promtool_accepts_the_metrics_of_drives_in_every_state(self):
        before = time.time()
        code, out, err = self.orsel("metrics")
        after = time.time()
        self.assertEqual((code, err), (0, ""))
        self.promtool_check(out)
        samples = sample_lines(out)
        self.assertEqual(samples["orsel_drives"], len(DRIVES))
        states = {0: "open", 1: "open", 2: "level2-locked", 3: "locked", 4: "unlocked", 5: "lost"}
        for index, (name, period, state, elapsed, level2) in enumerate(DRIVES):
            found = drive_series(samples, index)
            series = {family: value for (family, labels), value in found.items() if not labels}
            if name in UNREADABLE:
                # A drive file the library cannot read fails its status read;
                # one that reads but whose table orsel list calls damaged, its table.
                reason = "status_read_error" if name == "h-damaged" else "area_table_damaged"
                self.assertEqual(found, {("orsel_drive_readable", (("reason", reason),)): 0}, name)
                continue
            self.assertEqual(series["orsel_drive_readable"], 1, name)
            self.assertEqual(series["orsel_drive_lock_state"], state or 0, name)
            self.assertEqual({labels[0][1]: value for (family, labels), value in found.items()
                              if family == "orsel_drive_state"},
                             {word: 1 if word == states[state or 0] else 0
                              for word in ("open", "level2-locked", "locked", "unlocked", "lost", "unknown")}, name)
            info = [dict(labels) for family, labels in found if family == "orsel_drive_info"]
            # A new drive has no layout; setup plans a normal and a protected half.
            self.assertEqual(info, [{"capacity_bytes": str(7864320 * 512),
                                     "layout": "normal:2013265920,protected:2013265920" if period
                                     else "unallocated"}], name)
            self.assertEqual(series["orsel_drive_lost"], 1 if state == 5 else 0, name)
            self.assertEqual(series["orsel_drive_level2_password_set"], 1 if level2 else 0, name)
            seconds = PERIODS.get(period, 0)
            self.assertEqual(series["orsel_drive_erase_period_seconds"], seconds, name)
            if seconds and state != 5:
                # The drive's own count, to the second, as the test's clock
                # moves on, and the moment it reaches zero.
                remaining = series["orsel_drive_erase_remaining_seconds"]
                self.assertAlmostEqual(remaining, seconds - elapsed, delta=120, msg=name)
                deadline = series["orsel_drive_erase_deadline_timestamp_seconds"]
                self.assertTrue(before + remaining - 1 <= deadline <= after + remaining + 1, name)
            else:
                # Nothing counts down while erasure is off or once the key is lost.
                self.assertNotIn("orsel_drive_erase_remaining_seconds", series, name)
                self.assertNotIn("orsel_drive_erase_deadline_timestamp_seconds", series, name)

    def test_a_drive_orsel_list_calls_damaged_is_unreadable(self):
        # More sectors than the library's 32-bit megabytes tell: orsel list
        # refuses the table, and so do the metrics.
        folder = os.path.join(self.root, "huge")
        subprocess.run([VDRIVE, "create", "--sectors", str(1 << 43), "huge"], check=True, capture_output=True,
                       env=dict(self.env, ORSEL_VDRIVE_DIR=folder), timeout=60)
        self.assertEqual(self.orsel("list", drives=folder)[0], 1)
        code, out, err = self.orsel("metrics", drives=folder)
        self.assertEqual((code, err), (0, ""))
        self.promtool_check(out)
        self.assertEqual(drive_series(sample_lines(out), 0),
                         {("orsel_drive_readable", (("reason", "area_table_damaged"),)): 0})

    def test_no_drive_is_a_count_of_zero_not_an_error(self):
        code, out, err = self.orsel("metrics", drives=os.path.join(self.root, "none"))
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(sample_lines(out), {"orsel_drives": 0})
        self.promtool_check(out)

    def test_output_replaces_the_file_whole_and_readable_by_all(self):
        folder = os.path.join(self.root, "textfile")
        os.makedirs(folder, exist_ok=True)
        target = os.path.join(folder, "orsel.prom")
        with open(target, "w") as old:
            old.write("old\n")
        # A second name of the old file keeps the old content: the new one
        # is a new file renamed over it, never the old one written over.
        os.link(target, os.path.join(self.root, "old-link"))
        old_umask = os.umask(0o077)
        try:
            code, out, err = self.orsel("metrics", "--output", target)
        finally:
            os.umask(old_umask)
        self.assertEqual((code, out, err), (0, "", ""))
        self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o644)
        with open(os.path.join(self.root, "old-link")) as old:
            self.assertEqual(old.read(), "old\n")
        with open(target) as new:
            self.assertEqual(sample_lines(new.read())["orsel_drives"], len(DRIVES))
        self.assertEqual(os.listdir(folder), ["orsel.prom"], "a temporary file left behind")

        code, out, err = self.orsel("metrics", "--output", os.path.join(self.root, "missing", "orsel.prom"))
        self.assertEqual((code, out), (1, ""))
        self.assertTrue(err.startswith("orsel: ") and "missing" in err, err)


def as_user(user):
    """setpriv's arguments that run a command as `user` alone."""
    return ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups", "--"]


@unittest.skipUnless(os.geteuid() == 0, "needs root, to write on another user's behalf")
class OutputFolder(Fleet):
    """--output as root, in folders another user (nobody) owns, as
    /var/lib/prometheus is the prometheus user's on Debian."""

    def setUp(self):
        self.user = pwd.getpwnam("nobody")
        self.scratch = tempfile.mkdtemp(prefix="orsel-output-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        os.chmod(self.scratch, 0o755)
        self.target = os.path.join(self.scratch, "target")
        os.mkdir(self.target, 0o755)

    def folder(self, name, owner=0, mode=0o755):
        path = os.path.join(self.scratch, name)
        os.makedirs(path)
        os.chown(path, owner, owner)
        os.chmod(path, mode)
        return path

    def test_a_link_on_the_way_is_followed_only_where_no_other_user_may_have_put_it(self):
        nobody = self.user.pw_uid
        cases = [
            # holder of the link: owner, mode; written through it?
            ("root's folder", 0, 0o755, True),
            ("another user's folder", nobody, 0o755, False),
            ("root's folder all may write", 0, 0o777, False),
            ("root's folder its group may write", 0, 0o775, False),
        ]
        for what, owner, mode, followed in cases:
            with self.subTest(what):
                shutil.rmtree(self.target)
                os.mkdir(self.target, 0o755)
                holder = self.folder(f"holder-{owner}-{mode:o}", owner, 0o755)
                # Put there by the folder's owner, as the attack would.
                subprocess.run((as_user(self.user) if owner else []) + ["ln", "-s", self.target,
                                                                        os.path.join(holder, "node-exporter")],
                               check=True, timeout=60)
                os.chmod(holder, mode)
                code, out, err = self.orsel("metrics", "--output",
                                            os.path.join(holder, "node-exporter", "orsel.prom"))
                if followed:
                    self.assertEqual((code, out, err), (0, "", ""))
                    self.assertEqual(os.listdir(self.target), ["orsel.prom"])
                    continue
                self.assertEqual((code, out), (1, ""), err)
                # The folder and why: a link we will not follow, not the system's "too many links".
                self.assertEqual(err, f"orsel: メトリクスのファイルを書き込めません: {holder}/node-exporter: "
                                      "途中のシンボリックリンクは、ほかのユーザーも書き換えられるフォルダーにあるため、たどりません\n")
                self.assertEqual(os.listdir(self.target), [], "written through the link")

    def test_a_folder_of_root_inside_another_users_folder_is_written(self):
        # Debian's layout itself: /var/lib/prometheus/node-exporter.
        parent = self.folder("prometheus", self.user.pw_uid)
        collector = os.path.join(parent, "node-exporter")
        os.mkdir(collector, 0o755)
        code, out, err = self.orsel("metrics", "--output", os.path.join(collector, "orsel.prom"))
        self.assertEqual((code, out, err), (0, "", ""))
        self.assertEqual(os.listdir(collector), ["orsel.prom"])

    def test_the_user_follows_links_of_the_own_folder(self):
        # A copy the user can run, wherever the build is.
        bin_dir = self.folder("bin")
        program = shutil.copy(ORSEL, bin_dir)
        shutil.copy(os.path.join(os.path.dirname(VDRIVE), "liborselctrl.so.1"), bin_dir)
        home = self.folder("home", self.user.pw_uid, 0o700)
        own = os.path.join(home, "own")
        subprocess.run(as_user(self.user) + ["sh", "-c", f"mkdir {own} && ln -s {own} {home}/link"], check=True,
                       timeout=60)
        env = dict(self.env, HOME=home, LD_LIBRARY_PATH=bin_dir, ORSEL_VDRIVE_DIR=os.path.join(home, "none"))
        # Under the sanitizers their suppressions come along, where the user reads them.
        suppressions = re.search(r"suppressions=([^:]+)", env.get("LSAN_OPTIONS", ""))
        if suppressions:
            copy = shutil.copy(suppressions.group(1), bin_dir)
            env["LSAN_OPTIONS"] = env["LSAN_OPTIONS"].replace(suppressions.group(1), copy)
        run = subprocess.run(as_user(self.user) + [program, "metrics", "--output", f"{home}/link/orsel.prom"],
                             env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.assertEqual(os.listdir(own), ["orsel.prom"])
        self.assertEqual(os.stat(os.path.join(own, "orsel.prom")).st_uid, self.user.pw_uid)


class TemporaryFile(Fleet):
    """The new file beside the old one never outlives the run."""

    def test_an_ending_signal_during_the_write_removes_the_new_file(self):
        strace = shutil.which("strace")
        self.assertIsNotNone(strace, "strace (a test dependency) is not installed")
        folder = tempfile.mkdtemp(prefix="orsel-signal-")
        self.addCleanup(shutil.rmtree, folder, True)
        target = os.path.join(folder, "orsel.prom")
        with open(target, "w") as old:
            old.write("old\n")
        for signal_number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal.Signals(signal_number).name):
                # The file's sync held for long enough to be caught in it.
                traced = subprocess.Popen(
                    [strace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync",
                     "-e", "inject=fsync:delay_enter=3000000:when=1", ORSEL, "metrics", "--output", target],
                    env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
                temporary = []
                for _ in range(200):
                    temporary = [name for name in os.listdir(folder) if name != "orsel.prom"]
                    if temporary:
                        break
                    time.sleep(0.02)
                self.assertEqual(len(temporary), 1, "no new file appeared")
                with open(f"/proc/{traced.pid}/task/{traced.pid}/children") as listed:
                    children = listed.read().split()
                self.assertEqual(len(children), 1)
                os.kill(int(children[0]), signal_number)
                traced.communicate(timeout=60)
                # Ended by the signal, as it would be without the clean-up.
                self.assertEqual(traced.returncode, -signal_number)
                self.assertEqual(os.listdir(folder), ["orsel.prom"], "the new file was left behind")
                with open(target) as kept:
                    self.assertEqual(kept.read(), "old\n")

    def test_files_an_earlier_run_left_are_removed_and_nothing_else(self):
        folder = tempfile.mkdtemp(prefix="orsel-sweep-")
        self.addCleanup(shutil.rmtree, folder, True)
        names = {
            # name: removed by the next run?
            ".orsel.prom.0123456789ab": True,   # ours, left by a killed run
            ".orsel.prom.fedcba987654": False,  # ours, but a live run holds it
            ".orsel.prom.0123456789": False,    # not our kind of name
            ".other.prom.0123456789ab": False,  # another file's
            "orsel.prom.0123456789ab": False,
        }
        for name in names:
            with open(os.path.join(folder, name), "w") as file:
                file.write("left\n")
        held = open(os.path.join(folder, ".orsel.prom.fedcba987654"))
        self.addCleanup(held.close)
        fcntl.flock(held, fcntl.LOCK_EX)
        # Not a file of ours at all: a link to one we must not touch.
        os.symlink(os.path.join(folder, "orsel.prom.0123456789ab"), os.path.join(folder, ".orsel.prom.aaaaaaaaaaaa"))
        code, out, err = self.orsel("metrics", "--output", os.path.join(folder, "orsel.prom"))
        self.assertEqual((code, out, err), (0, "", ""))
        expected = {name for name, removed in names.items() if not removed} | {"orsel.prom",
                                                                               ".orsel.prom.aaaaaaaaaaaa"}
        self.assertEqual(set(os.listdir(folder)), expected)


class NodeExporter(Fleet):
    def test_the_textfile_collector_serves_the_drives_series(self):
        folder = os.path.join(self.root, "collector")
        os.makedirs(folder)
        code, out, err = self.orsel("metrics", "--output", os.path.join(folder, "orsel.prom"))
        self.assertEqual((code, err), (0, ""))
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        log = open(os.path.join(self.root, "exporter.log"), "w+")
        self.addCleanup(log.close)
        exporter = subprocess.Popen(
            [NODE_EXPORTER, f"--web.listen-address=127.0.0.1:{port}", "--collector.disable-defaults",
             "--collector.textfile", f"--collector.textfile.directory={folder}"],
            stdout=subprocess.DEVNULL, stderr=log)
        try:
            scraped = None
            for _ in range(100):  # 10 s at most
                try:
                    with urllib.request.urlopen(f"http://127.0.0.1:{port}/metrics", timeout=5) as answer:
                        scraped = answer.read().decode()
                    break
                except OSError:
                    if exporter.poll() is not None:
                        break
                    time.sleep(0.1)
            log.seek(0)
            self.assertIsNotNone(scraped, "the node exporter never answered: " + log.read())
        finally:
            exporter.terminate()
            try:
                exporter.wait(timeout=10)
            except subprocess.TimeoutExpired:
                exporter.kill()
                exporter.wait()
        samples = sample_lines(scraped)
        self.assertEqual(samples.get("node_textfile_scrape_error"), 0, scraped[:2000])
        self.assertEqual(samples.get("orsel_drives"), len(DRIVES))
        lost = self.index("e-lost")
        damaged = self.index("h-damaged")
        self.assertEqual(samples.get(f'orsel_drive_lost{{drive="{lost}"}}'), 1)
        self.assertEqual(samples.get(f'orsel_drive_lock_state{{drive="{lost}"}}'), 5)
        self.assertEqual(samples.get(f'orsel_drive_readable{{drive="{damaged}",reason="status_read_error"}}'), 0)
        self.assertEqual(samples.get(f'orsel_drive_state{{drive="{lost}",state="lost"}}'), 1)
        self.assertNotIn(f'orsel_drive_erase_deadline_timestamp_seconds{{drive="{lost}"}}', samples)
        self.assertIn(f'orsel_drive_erase_deadline_timestamp_seconds{{drive="{self.index("c-locked")}"}}', samples)
        self.assertEqual(samples.get(f'orsel_drive_level2_password_set{{drive="{self.index("f-level2")}"}}'), 1)
        self.assertNotIn(f'orsel_drive_erase_remaining_seconds{{drive="{self.index("g-off")}"}}', samples)
        self.assertIn("# HELP orsel_drive_erase_remaining_seconds ", scraped)


class Rules(unittest.TestCase):
    def test_promtool_checks_and_tests_the_alert_rules(self):
        rules = os.path.join(os.path.dirname(RULES_TEST), "..", "prometheus", "orsel-rules.yml")
        for args in (["check", "rules", rules], ["test", "rules", RULES_TEST]):
            run = subprocess.run([PROMTOOL, *args], capture_output=True, text=True, timeout=60)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


PERFDATA = r"'drive (\d+) remaining'=(\d+)s;(\d+):;(\d+):;0;(\d+)"
OUTPUT = re.compile(r"^ORSEL (OK|WARNING|CRITICAL|UNKNOWN) - [^|\n]+"
                    r"( \| (" + PERFDATA + r" ?)+)?\n(drive \d+: (OK|WARNING|CRITICAL|UNKNOWN) - [^\n]+\n)*$")
STATUS = {"OK": 0, "WARNING": 1, "CRITICAL": 2, "UNKNOWN": 3}


class CheckPlugin(Fleet):
    def check(self, *args, drives=None, **kw):
        code, out, err = self.orsel("check", *args, drives=drives, **kw)
        self.assertRegex(out, OUTPUT, args)
        # Standard error may be merged into the output: the check writes nothing there.
        self.assertEqual(err, "", args)
        return code, out

    def test_each_drive_by_the_plugin_convention(self):
        cases = [
            # drive, options, exit status, first words (a pattern: a whole period
            # reads 30d while the second it was set in lasts)
            ("b-keyset", [], 0, "ORSEL OK - drive 1: key erased in (29d 23h|30d 0h)"),
            ("a-new", [], 0, "ORSEL OK - drive 0: erasure off\n"),
            ("g-off", [], 0, "ORSEL OK - drive 6: erasure off\n"),
            ("c-locked", [], 1, "ORSEL WARNING - drive 2: key erased in 4d"),
            ("c-locked", ["--warning", "4d"], 0, "ORSEL OK - drive 2: key erased in 4d"),
            ("c-locked", ["--critical", "5d"], 2, "ORSEL CRITICAL - drive 2: key erased in 4d"),
            ("c-locked", ["-w", "20%", "-c10%"], 1, "ORSEL WARNING - drive 2: key erased in 4d"),
            ("d-unlocked", [], 2, "ORSEL CRITICAL - drive 3: key erased in 11h"),
            ("d-unlocked", ["--warning=720m", "--critical=600m"], 1, "ORSEL WARNING - drive 3: key erased in 11h"),
            ("d-unlocked", ["-w", "1d", "-c", "11h"], 1, "ORSEL WARNING - drive 3: key erased in 11h"),
            ("e-lost", [], 2, "ORSEL CRITICAL - drive 4: key lost\n"),
            ("f-level2", [], 0, "ORSEL OK - drive 5: key erased in (29d 23h|30d 0h)"),
            ("h-damaged", [], 3, "ORSEL UNKNOWN - drive 7: cannot be read\n"),
            # Just accessed is the best state a drive can be in, whatever its period.
            ("i-short", [], 0, "ORSEL OK - drive 8: key erased in (11h 59m|12h 0m)"),
            ("i-short", ["-w", "50%", "-c", "25%"], 0, "ORSEL OK - drive 8: key erased in (11h 59m|12h 0m)"),
            ("j-short-late", [], 2, "ORSEL CRITICAL - drive 9: key erased in (1h 59m|2h 0m)"),
            ("j-short-late", ["-w", "50%", "-c", "10%"], 1, "ORSEL WARNING - drive 9: key erased in"),
            ("k-areas-damaged", [], 2, "ORSEL CRITICAL - drive 10: area table damaged\n"),
            # The manual's own example.
            ("b-keyset", ["--warning", "3d", "--critical", "12h"], 0, "ORSEL OK - drive 1: key erased in"),
            ("d-unlocked", ["--warning", "3d", "--critical", "12h"], 2, "ORSEL CRITICAL - drive 3: key erased in"),
            # Thresholds a drive's period can never be above.
            ("i-short", ["--warning", "3d", "--critical", "12h"], 3,
             "ORSEL UNKNOWN - drive 8: warning 3d 0h 0m is not below the erase period 12h 0m\n$"),
        ]
        for name, options, status, start in cases:
            code, out = self.check("--drive", str(self.index(name)), *options)
            self.assertEqual(code, status, f"{name} {options}: {out}")
            self.assertRegex(out, "^" + start, f"{name} {options}: {out}")
            if code != 3:
                self.assertEqual(out.count("\n"), 2, f"{name} {options}: a status line and the drive's line")

    def test_every_drive_together_names_the_worst(self):
        code, out = self.check()
        self.assertEqual(code, 2, out)
        self.assertRegex(out, r"^ORSEL CRITICAL - drive 9: key erased in (1h 59m|2h 0m) \(11 drives, 5 more not OK\)")
        first, *drive_lines = out.splitlines()
        perfdata = re.findall(PERFDATA, first.split(" | ")[1])
        # Time left for each drive that counts down to erasing a key, with the
        # thresholds of its own period.
        self.assertEqual([int(item[0]) for item in perfdata], [1, 2, 3, 5, 8, 9], out)
        for index, left, warning, critical, period in perfdata:
            expected = {str(30 * DAY): ("604800", "86400"), str(720 * 60): ("21600", "10800")}[period]
            self.assertEqual((warning, critical), expected, out)
            self.assertLessEqual(int(left), int(period), out)
        self.assertEqual([line.split(":")[0] for line in drive_lines], [f"drive {i}" for i in range(len(DRIVES))])

    def test_no_drive_is_critical(self):
        code, out = self.check(drives=os.path.join(self.root, "none"))
        self.assertEqual((code, out), (2, "ORSEL CRITICAL - no drive attached\n"))
        code, out = self.check("--drive", "99")
        self.assertEqual((code, out), (2, "ORSEL CRITICAL - no drive 99\n"))

    def test_a_bad_argument_is_unknown_on_standard_output_alone(self):
        for args in (["--warning", "soon"], ["--critical", "off"], ["--bogus"], ["--drive", "x"],
                     ["--output", "f"], ["--warning", "1d", "--warning", "2d"], ["-w", "100%"], ["-t", "x"],
                     ["--timeout", "86401"], ["--warning", "1d", "--critical", "7d"], ["-w", "10%", "-c", "20%"]):
            code, out = self.check(*args)
            self.assertEqual(code, 3, f"{args}: {out}")
            self.assertEqual(out.count("\n"), 1, args)
            self.assertTrue(out.startswith("ORSEL UNKNOWN - "), args)
        # Other commands keep their usage status and their message.
        code, out, err = self.orsel("metrics", "--warning", "1d")
        self.assertEqual(code, 2)
        self.assertTrue(err.startswith("orsel: "), err)

    def test_no_standard_input_is_needed(self):
        code, out = self.check("--drive", str(self.index("b-keyset")), preexec_fn=lambda: os.close(0))
        self.assertEqual(code, 0, out)

    def test_a_drive_that_does_not_answer_is_unknown_when_the_time_runs_out(self):
        # The drive's owner holds its lock: every call on it waits.
        lock = os.open(os.path.join(self.drives, ".drive-lock"), os.O_RDWR | os.O_CREAT, 0o600)
        try:
            fcntl.flock(lock, fcntl.LOCK_EX)
            code, out = self.check("-t", "1")
        finally:
            os.close(lock)
        self.assertEqual((code, out), (3, "ORSEL UNKNOWN - no answer within 1s\n"))


# What Monitoring::Plugin makes of one line of performance data each: for
# each value its label, the status its thresholds give it, its unit and its
# range, as JSON.
PERL_JUDGE = r"""
use strict;
use warnings;
use JSON::PP;
use Monitoring::Plugin::Performance;
while (my $line = <STDIN>) {
    chomp $line;
    my @judged = map {
        { label => $_->label, status => $_->threshold->get_status($_->value), uom => $_->uom,
          min => $_->min, max => $_->max, value => $_->value }
    } Monitoring::Plugin::Performance->parse_perfstring($line);
    print encode_json(\@judged), "\n";
}
"""


class PluginParser(Fleet):
    """The performance data as the plugins' own parser reads it agrees with
    the status orsel check gives each drive."""

    def judge(self, perfdata_lines):
        run = subprocess.run([PERL, "-e", PERL_JUDGE], input="".join(line + "\n" for line in perfdata_lines),
                             capture_output=True, text=True, timeout=60)
        self.assertEqual((run.returncode, run.stderr), (0, ""), run.stderr)
        return [json.loads(line) for line in run.stdout.splitlines()]

    def drive_statuses(self, out):
        """{drive number: status} from the check's line for each drive."""
        statuses = {}
        for line in out.splitlines()[1:]:
            match = re.match(r"drive (\d+): (\w+) - ", line)
            statuses[int(match.group(1))] = STATUS[match.group(2)]
        return statuses

    def test_the_parser_reads_each_band_as_the_check_does(self):
        cases = [
            # drive, options, the band
            ("b-keyset", [], "OK"),
            ("i-short", [], "OK"),
            ("c-locked", [], "WARNING"),
            ("c-locked", ["-w", "4d"], "OK"),
            ("c-locked", ["-c", "5d"], "CRITICAL"),
            ("d-unlocked", [], "CRITICAL"),
            ("d-unlocked", ["-w", "720m", "-c", "600m"], "WARNING"),
            ("j-short-late", [], "CRITICAL"),
            ("j-short-late", ["-w", "50%", "-c", "10%"], "WARNING"),
            ("e-lost", [], "key lost"),
            ("g-off", [], "erasure off"),
            ("a-new", [], "erasure off"),
        ]
        runs = []
        for name, options, band in cases:
            code, out, err = self.orsel("check", "--drive", str(self.index(name)), *options)
            self.assertEqual(err, "", name)
            first = out.splitlines()[0]
            runs.append((name, options, band, code, first.split(" | ")[1] if " | " in first else ""))
        judged = self.judge([perfdata for *_, perfdata in runs])
        for (name, options, band, code, perfdata), values in zip(runs, judged):
            what = f"{name} {options}: {perfdata}"
            if band in STATUS:
                self.assertEqual(code, STATUS[band], what)
                self.assertEqual(len(values), 1, what)
                value = values[0]
                self.assertEqual(value["label"], f"drive {self.index(name)} remaining", what)
                self.assertEqual(int(value["status"]), code, what)
                period = PERIODS[DRIVES[self.index(name)][1]]
                self.assertEqual((value["uom"], float(value["min"]), float(value["max"])), ("s", 0, period), what)
                self.assertLessEqual(float(value["value"]), period, what)
            else:
                # No countdown to judge: a lost key has none, nor has erasure off.
                self.assertEqual(values, [], what)
                self.assertEqual(code, {"key lost": 2, "erasure off": 0}[band], what)

    def test_the_parser_agrees_on_every_drive_of_the_fleet(self):
        for options in ([], ["-w", "50%", "-c", "25%"], ["-w", "10h", "-c", "2h"]):
            code, out, err = self.orsel("check", *options)
            self.assertEqual(err, "", options)
            first = out.splitlines()[0]
            statuses = self.drive_statuses(out)
            (values,) = self.judge([first.split(" | ")[1]])
            self.assertEqual(len(values), first.count("remaining'="), first)
            for value in values:
                drive = int(re.match(r"drive (\d+) remaining$", value["label"]).group(1))
                self.assertEqual(int(value["status"]), statuses[drive], f"{options}: {value}")
            # The plugin's own status is the worst of the drives': CRITICAL,
            # WARNING, UNKNOWN, OK.
            self.assertEqual(code, max(statuses.values(), key=[0, 2, 3, 1].__getitem__), out)


def perl_has_the_plugin_module():
    return PERL is not None and subprocess.run(
        [PERL, "-MMonitoring::Plugin::Performance", "-MJSON::PP", "-e1"], capture_output=True).returncode == 0


NEEDS = {"MetricsFormat": [PROMTOOL], "NodeExporter": [NODE_EXPORTER], "Rules": [PROMTOOL], "CheckPlugin": [],
         "PluginParser": [perl_has_the_plugin_module()], "OutputFolder": [], "TemporaryFile": []}

if __name__ == "__main__":
    ORSEL, VDRIVE, RULES_TEST = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    chosen = [arg for arg in sys.argv[4:] if not arg.startswith("-")] or list(NEEDS)
    missing = [name for name in chosen if not all(NEEDS.get(name.split(".")[0], []))]
    if missing:
        print(f"skipped: {', '.join(missing)} need promtool, prometheus-node-exporter or perl's "
              "Monitoring::Plugin (packages prometheus, prometheus-node-exporter, libmonitoring-plugin-perl)")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0], *sys.argv[4:]])
