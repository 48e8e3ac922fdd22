"""Runs the real configqx binary as a direct child on a pty of its own.

A direct child tells how it ended: `returncode` is -n only when it really
died of signal n, which no shell in between can fake. The test keeps the
pty's other end open, so it reads the terminal settings the program left,
and it can stop the terminal's output as a stalled link or flow control
would.
"""

import fcntl
import os
import resource
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time

from tmux_session import BINARY

# Each terminal mode the program sets, with the sequence that sets it back.
MODES = {
    "cursor": (b"\x1b[?25l", b"\x1b[?25h"),
    "autowrap": (b"\x1b[?7l", b"\x1b[?7h"),
    "bracketed paste": (b"\x1b[?2004h", b"\x1b[?2004l"),
}


def _own_terminal():
    """In the child: a session of its own with the pty as its terminal, no core file.

    Every signal takes its default action, as on a terminal a user logs in
    to, even where the tests were started with some ignored (the program
    keeps those ignored, as it should).
    """
    for sig in signal.valid_signals():
        if sig not in (signal.SIGKILL, signal.SIGSTOP):
            try:
                signal.signal(sig, signal.SIG_DFL)
            except (OSError, ValueError):
                pass
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


class PtyRun:
    """One program run on a fresh 80x25 pty in a fresh directory."""

    def __init__(self, width=80, height=25):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", height, width, 0, 0))
        self.settings_before = termios.tcgetattr(self.slave)
        self.dir = tempfile.mkdtemp(prefix="configqx-pty-")
        self.output = bytearray()
        env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": "xterm-256color",
               "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        self.proc = subprocess.Popen([BINARY], stdin=self.slave, stdout=self.slave,
                                     stderr=self.slave, cwd=self.dir, env=env,
                                     preexec_fn=_own_terminal)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.master)
        os.close(self.slave)
        shutil.rmtree(self.dir, ignore_errors=True)

    def _read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:  # nothing holds the other end any more
            return False
        self.output += data
        return bool(data)

    def wait_for_output(self, fragment, timeout=5.0):
        deadline = time.monotonic() + timeout
        while fragment not in self.output:
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {fragment!r}")
            self._read(0.05)

    def wait_ready(self):
        self.wait_for_output(b"SELECT ONE")

    def send(self, data):
        os.write(self.master, data)

    def wait_until_read(self):
        """Until the program has taken all that was sent from the terminal."""
        deadline = time.monotonic() + 5.0
        while struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0" * 4))[0]:
            if time.monotonic() > deadline:
                raise AssertionError("the program did not read what was sent")
            time.sleep(0.01)

    def stop_output(self):
        """The terminal takes no more output, as over a stalled link."""
        termios.tcflow(self.slave, termios.TCOOFF)

    def wait_for_end(self, timeout=5.0):
        """The program's return code, reading all it writes meanwhile."""
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                raise AssertionError("the program did not end")
            self._read(0.01)
        while self._read(0):
            pass
        return self.proc.returncode

    def settings(self):
        return termios.tcgetattr(self.slave)

    def modes_left_set(self):
        """The modes whose last word in the output was to set them."""
        return [name for name, (on, off) in MODES.items()
                if self.output.rfind(on) > self.output.rfind(off)]
