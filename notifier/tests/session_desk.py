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
        self.auth_log = os.path.join(self.root, "orsel-auth-starts")
        bin_dir = os.path.join(self.root, "bin")
        os.mkdir(bin_dir)
        # Written whole, then renamed: a reader never sees half the arguments.
        with open(os.path.join(bin_dir, "orsel-auth"), "w", encoding="utf-8") as stand_in:
            stand_in.write(f"#!/bin/sh\nprintf '%s\\n' started \"$@\" > '{self.auth_mark}.new'\n"
                           f"mv '{self.auth_mark}.new' '{self.auth_mark}'\n"
                           f"echo \"$*\" >> '{self.auth_log}'\n")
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
        self.replaced = []

    def start_service(self, answer):
        # One owner of the name at a time: the previous case's service goes.
        previous = getattr(self.test, "running_desk", None)
        if previous:
            previous.stop_service()
        self.test.running_desk = self
        self.service = self._service(answer)
        self.test.addCleanup(self.stop_service)
        return self

    def replace_service(self, answer="keep"):
        """A new service takes the name, its ids from 1 again; the old one
        stays on the bus, its name lost. Returns the old one."""
        old = self.service
        self.replaced.append(old)
        self.service = self._service(answer, "--replace")
        self.test.assertEqual(old.stdout.readline().strip(), "name lost")
        return old

    def _service(self, answer, *args):
        service = subprocess.Popen([SERVICE, self.record, answer, *args], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, text=True)
        self.test.assertEqual(service.stdout.readline().strip(), "ready")
        return service

    def send_action(self, notification_id, service=None):
        """The user chooses the action of a notification of `service` (the current one by default)."""
        service = service or self.service
        service.stdin.write(f"action {notification_id}\n")
        service.stdin.flush()
        self.test.assertEqual(service.stdout.readline().strip(), "sent")

    def stop_service(self):
        for service in [*self.replaced, self.service]:
            if service and service.poll() is None:
                service.terminate()
                service.wait(10)
            if service:
                service.stdin.close()
                service.stdout.close()
        self.replaced = []

    def auth_starts(self):
        """The arguments of each orsel-auth started, in turn."""
        if not os.path.exists(self.auth_log):
            return []
        with open(self.auth_log, encoding="utf-8") as log:
            return [line.split() for line in log.read().splitlines()]

    def calls(self, method, service=None):
        """The calls of `method`, of one service's process when given."""
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as lines:
            return [entry for entry in map(json.loads, lines) if entry["method"] == method
                    and (service is None or entry["service"] == service.pid)]

    def notifications(self, service=None):
        return self.calls("Notify", service)
