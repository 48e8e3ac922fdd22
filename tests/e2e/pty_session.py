"""Runs the real configqx binary as a direct child on a pty of its own.

A direct child tells how it ended: `returncode` is -n only when it really
died of signal n, which no shell in between can fake. The test keeps the
pty's other end open, so it reads the terminal settings the program left,
and it can stop the terminal's output as a stalled link or flow control
would.
"""

import fcntl
import os
import pwd
import resource
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest

from tmux_session import BINARY, program_below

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


def require_root(why):
    """Skips the case unless the tests run as root, as CI does."""
    if os.geteuid() != 0:
        if os.environ.get("CI"):
            raise AssertionError(f"CI runs as root: {why}")
        raise unittest.SkipTest(f"needs root: {why}")


class PtyRun:
    """One program run on a fresh 80x25 pty in a fresh directory.

    `files` (name: bytes) are in the directory when the program starts,
    each made as long as `sizes` (name: bytes) says, sparse, where it names it;
    `runner` is a command the program runs under (its pid is program_pid()).
    With `user`, the program runs as that user (the tests must run as
    root); the pty is the user's own with `owns_terminal`, else it stays
    root's, as after su: the program cannot open it anew by its name.
    """

    def __init__(self, width=80, height=25, user=None, owns_terminal=True, files=None, runner=(),
                 sizes=None):
        # A case that cannot run is skipped before it makes a pty or a folder,
        # which __exit__ would never see.
        if user is not None:
            require_root(f"runs the program as {user}")
        self.master, self.slave = os.openpty()
        self.dir = tempfile.mkdtemp(prefix="configqx-pty-")
        self.bin_dir = None
        self.proc = None
        try:
            self._start(width, height, user, owns_terminal, files, runner, sizes)
        except BaseException:
            # A run that does not start (a file too large for the volume, a
            # program that cannot be run) never reaches __exit__.
            self._release()
            raise

    def _start(self, width, height, user, owns_terminal, files, runner, sizes):
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", height, width, 0, 0))
        self.settings_before = termios.tcgetattr(self.slave)
        for name, data in (files or {}).items():  # there when the program starts
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)
                if name in (sizes or {}):
                    f.truncate(sizes[name])
        self.output = bytearray()
        env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": "xterm-256color",
               "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        uid = None
        binary = BINARY
        if user is not None:
            uid = pwd.getpwnam(user).pw_uid
            os.chmod(self.dir, 0o777)
            if owns_terminal:
                os.chown(os.ttyname(self.slave), uid, -1)
            # A copy the user may run: the build may stand in a folder only
            # root may enter (a clone in a mktemp -d folder, say).
            self.bin_dir = tempfile.mkdtemp(prefix="configqx-bin-")
            os.chmod(self.bin_dir, 0o755)
            binary = os.path.join(self.bin_dir, "configqx")
            shutil.copy(BINARY, binary)
        self.binary = binary
        self.proc = subprocess.Popen([*runner, binary], stdin=self.slave, stdout=self.slave,
                                     stderr=self.slave, cwd=self.dir, env=env,
                                     preexec_fn=_own_terminal, user=uid)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self._release()

    def _release(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.master)
        os.close(self.slave)
        shutil.rmtree(self.dir, ignore_errors=True)
        if self.bin_dir is not None:
            shutil.rmtree(self.bin_dir, ignore_errors=True)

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
        time.sleep(0.01)  # the pty hands what was sent on a moment later
        deadline = time.monotonic() + 5.0
        while self.unread_input():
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

    def fill_output(self):
        """Stops reading the terminal and makes the program write until it takes no more.

        Help pages are turned, one key at a time, until a key stays unread:
        the program waits in a write, as over a stalled link.
        """
        for _ in range(1000):
            self.send(b"H")
            time.sleep(0.01)  # the pty hands the key on a moment later
            deadline = time.monotonic() + 0.3
            while self.unread_input():
                if time.monotonic() > deadline:
                    return
                time.sleep(0.005)
        raise AssertionError("the program's output never filled the terminal")

    def unread_input(self):
        return struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0" * 4))[0]

    def settings(self):
        return termios.tcgetattr(self.slave)

    def program_pid(self):
        """The program's pid, below the runner it may run under."""
        return program_below(self.proc.pid, self.binary)

    def blocking(self):
        """Whether the terminal's file, the one the shell shares, still blocks."""
        return os.get_blocking(self.slave)

    def modes_left_set(self):
        """The modes whose last word in the output was to set them."""
        return [name for name, (on, off) in MODES.items()
                if self.output.rfind(on) > self.output.rfind(off)]
