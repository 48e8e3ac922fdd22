"""Drives the Windows configqx.exe under Wine in a private tmux server, with
the harness of the Unix end-to-end tests."""

import os
import shlex
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))

from tmux_session import Session  # noqa: E402

EXE = os.path.abspath(os.environ.get("CONFIGQX_EXE", "build-windows/configqx.exe"))
WINE_RUN = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "wine-run")
PREFIX = os.path.abspath(os.environ.get("CONFIGQX_WINE_PREFIX", "build-windows/wine-prefix"))

# Wine takes a second or more to start a program, more on a busy machine.
START_TIMEOUT = 60.0
# A typist's keys come one at a time, each read before the next; keys that
# reach the console together are a paste there. So the next key waits for
# the screen to show the last one's effect (a busy Wine may hold keys sent
# a pause apart and hand them over together), or, for a key that changes
# nothing on the screen, for KEY_EFFECT_WAIT: long, because a Wine stalled
# by a loaded machine, or setting up a new prefix, has been seen to take
# many seconds for a key.
TYPING_PAUSE = 0.2
KEY_EFFECT_WAIT = 10.0
# The Windows folder of the prefix, as the Windows side names it C:\windows.
WINDOWS_FOLDER = os.path.join(PREFIX, "drive_c", "windows")
TIMEOUT = 15.0


class WineSession(Session):
    """One run of the .exe in the Windows console Wine makes of the pane."""

    # Wine's console writes a black background as the terminal's default one.
    black_backgrounds = (40, 49)

    def __init__(self, width=80, height=25, args="", cwd=None, runner=()):
        """`runner`: a command that runs Wine, such as strace with a fault."""
        command = " ".join(shlex.quote(p) for p in (*runner, WINE_RUN, PREFIX, EXE)) + " " + args
        super().__init__(width=width, height=height, command=command, cwd=cwd)
        self._last_sent = 0.0

    def send(self, *keys):
        """Types `keys` one at a time, each after the last one's effect."""
        for i, key in enumerate(keys):
            self._pause()
            before = self.text()
            super().send(key)
            if i + 1 < len(keys):
                self._wait_for_change(before)

    def paste(self, text):
        """Sends `text` all at once, as a terminal sends a paste."""
        self._pause()
        self.send_literal(text)

    def _wait_for_change(self, before):
        deadline = time.monotonic() + KEY_EFFECT_WAIT
        while time.monotonic() < deadline and self.text() == before:
            time.sleep(0.02)

    def _pause(self):
        """Waits until the last keys sent are a typist's pause ago."""
        since = time.monotonic() - self._last_sent
        if since < TYPING_PAUSE:
            time.sleep(TYPING_PAUSE - since)
        self._last_sent = time.monotonic()

    def wait_ready(self):
        self.wait_for_text(22, "SELECT ONE", timeout=START_TIMEOUT)

    def wait_for_text(self, row, fragment, timeout=TIMEOUT):
        super().wait_for_text(row, fragment, timeout)

    def wait_for(self, predicate, timeout=TIMEOUT, what="condition"):
        super().wait_for(predicate, timeout, what)

    def wait_for_exit(self, timeout=START_TIMEOUT):
        return super().wait_for_exit(timeout)

    def record_output(self):
        """From now on, what the program writes to the pane goes to a file."""
        self.output_file = os.path.join(self.dir, ".pane-output")
        self.tmux("pipe-pane", "-o", "cat >> " + shlex.quote(self.output_file))

    def output(self):
        try:
            with open(self.output_file, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""
