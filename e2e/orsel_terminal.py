"""Runs orsel with its standard input on a pseudo-terminal of its own, the
way a user at a terminal would, and its standard output and error in pipes
kept apart. What the terminal echoes of the typing is read from the
terminal's other end."""

import fcntl
import os
import pty
import select
import subprocess
import termios
import time

# Generous: a wait that succeeds returns as soon as the text is there.
TIMEOUT = 90.0


class Terminal:
    def __init__(self, command, env, typed_ahead=""):
        self.master, self.slave = pty.openpty()
        if typed_ahead:
            # Typed before orsel starts, and seen echoed: in the terminal, unread, when orsel comes to it.
            os.write(self.master, typed_ahead.encode())
            shown = b""
            deadline = time.monotonic() + TIMEOUT
            while typed_ahead.encode() not in shown and time.monotonic() < deadline:
                if select.select([self.master], [], [], 0.05)[0]:
                    shown += os.read(self.master, 65536)
        # A session of its own: the terminal is not its controlling one, so
        # no job-control signal stops it while it changes the terminal.
        self.process = subprocess.Popen(command, stdin=self.slave, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=env, start_new_session=True)
        self.out = b""
        self.err = b""
        self.echoed = b""
        for stream in (self.process.stdout, self.process.stderr, self.master):
            fd = stream if isinstance(stream, int) else stream.fileno()
            fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)

    def _pump(self, timeout):
        streams = {self.process.stdout.fileno(): "out", self.process.stderr.fileno(): "err", self.master: "echoed"}
        ready, _, _ = select.select(list(streams), [], [], timeout)
        for fd in ready:
            try:
                chunk = os.read(fd, 65536)
            except (BlockingIOError, OSError):
                continue
            name = streams[fd]
            setattr(self, name, getattr(self, name) + chunk)

    def expect(self, text, timeout=TIMEOUT):
        """Waits until standard error holds `text` (after what was expected before)."""
        wanted = text.encode()
        deadline = time.monotonic() + timeout
        while wanted not in self.err[self._seen:]:
            if time.monotonic() > deadline or (self.process.poll() is not None and not self._drain_once()):
                raise AssertionError(f"waited for {text!r}; standard error: {self.err.decode(errors='replace')!r}")
            self._pump(0.05)
        self._seen = self.err.index(wanted, self._seen) + len(wanted)

    _seen = 0

    def _drain_once(self):
        before = len(self.out) + len(self.err)
        self._pump(0.05)
        return len(self.out) + len(self.err) != before

    def type(self, line):
        os.write(self.master, line.encode() + b"\n")

    def echo_is_on(self):
        return bool(termios.tcgetattr(self.slave)[3] & termios.ECHO)

    def finish(self, timeout=TIMEOUT):
        """Waits for the end: (exit status, standard output, standard error, echoed)."""
        deadline = time.monotonic() + timeout
        while self.process.poll() is None:
            if time.monotonic() > deadline:
                self.process.kill()
                raise AssertionError("orsel did not end")
            self._pump(0.05)
        while self._drain_once():
            pass
        self._pump(0)
        self.close()
        return self.process.returncode, self.out.decode(), self.err.decode(), self.echoed.decode(errors="replace")

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()


class Shell:
    """An interactive shell (bash or dash) on a pseudo-terminal that is its
    controlling terminal, so that job control works as at a real one: Ctrl+Z
    stops the job in the foreground, fg continues it. Everything the shell
    and its jobs write, and everything the terminal echoes, is read from the
    terminal's other end."""

    PROMPT = "shell-ready> "

    def __init__(self, command, env):
        self.master, self.slave = pty.openpty()
        env = dict(env, PS1=self.PROMPT, TERM="dumb")
        self.process = subprocess.Popen(command, stdin=self.slave, stdout=self.slave, stderr=self.slave, env=env,
                                        start_new_session=True,
                                        preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        fcntl.fcntl(self.master, fcntl.F_SETFL, fcntl.fcntl(self.master, fcntl.F_GETFL) | os.O_NONBLOCK)
        self.screen = b""
        self._seen = 0
        self.expect(self.PROMPT)

    def expect(self, text, timeout=TIMEOUT):
        """Waits until the terminal shows `text` after what was expected before."""
        wanted = text.encode()
        deadline = time.monotonic() + timeout
        while wanted not in self.screen[self._seen:]:
            if time.monotonic() > deadline:
                raise AssertionError(f"waited for {text!r}; the terminal shows: "
                                     f"{self.screen.decode(errors='replace')!r}")
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    self.screen += os.read(self.master, 65536)
                except OSError:
                    pass
        self._seen = self.screen.index(wanted, self._seen) + len(wanted)

    def type(self, line):
        os.write(self.master, line.encode() + b"\n")

    def suspend(self):
        """Ctrl+Z, as the keyboard sends it."""
        os.write(self.master, bytes([termios.tcgetattr(self.slave)[6][termios.VSUSP][0]]))

    def echo_is_on(self):
        return bool(termios.tcgetattr(self.slave)[3] & termios.ECHO)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass
