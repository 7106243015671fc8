"""One user's session for the notification tests of orsel remind and orsel
watch: a folder of its own for the drives, the home and what is recorded,
PATH with a stand-in orsel-auth that writes the arguments it was started
with, and the recording notification service on the private bus the tests
run on (run_on_session_bus.sh)."""
import json
import os
import shutil
import subprocess
import tempfile

SERVICE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "notification_service.py")


class SessionDesk:
    def __init__(self, test, prefix, vdrive, **env):
        self.test = test
        self.root = tempfile.mkdtemp(prefix=prefix)
        test.addCleanup(shutil.rmtree, self.root, True)
        self.record = os.path.join(self.root, "notifications.jsonl")
        self.auth_mark = os.path.join(self.root, "orsel-auth-arguments")
        bin_dir = os.path.join(self.root, "bin")
        os.mkdir(bin_dir)
        # Written whole, then renamed: a reader never sees half the arguments.
        with open(os.path.join(bin_dir, "orsel-auth"), "w", encoding="utf-8") as stand_in:
            stand_in.write(f"#!/bin/sh\nprintf '%s\\n' started \"$@\" > '{self.auth_mark}.new'\n"
                           f"mv '{self.auth_mark}.new' '{self.auth_mark}'\n")
        os.chmod(os.path.join(bin_dir, "orsel-auth"), 0o755)
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "PKEXEC_UID", "SUDO_UID")}
        self.env.update({
            "ORSEL_VDRIVE_DIR": os.path.join(self.root, "drives"),
            "HOME": self.root,
            "LD_LIBRARY_PATH": os.path.dirname(vdrive),
            "PATH": bin_dir + ":" + os.environ["PATH"],
            "LANG": "C.UTF-8",
        })
        self.env.update(env)
        self.service = None

    def start_service(self, answer):
        # One owner of the name at a time: the previous case's service goes.
        previous = getattr(self.test, "running_desk", None)
        if previous:
            previous.stop_service()
        self.test.running_desk = self
        self.service = subprocess.Popen([SERVICE, self.record, answer], stdout=subprocess.PIPE, text=True)
        self.test.addCleanup(self.stop_service)
        self.test.assertEqual(self.service.stdout.readline().strip(), "ready")
        return self

    def stop_service(self):
        if self.service and self.service.poll() is None:
            self.service.terminate()
            self.service.wait(10)
        if self.service:
            self.service.stdout.close()

    def calls(self, method):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as lines:
            return [entry for entry in map(json.loads, lines) if entry["method"] == method]

    def notifications(self):
        return self.calls("Notify")
