"""Drives the real configqx binary in a private tmux server."""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

BINARY = os.environ.get("CONFIGQX") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build", "configqx")
BINARY = os.path.abspath(BINARY)
FIXTURES = os.path.join(os.path.dirname(__file__), "..", "fixtures")

# DOS colour number to the ANSI foreground a terminal shows.
ANSI = {0: 30, 1: 34, 2: 32, 3: 36, 4: 31, 5: 35, 6: 33, 7: 37,
        8: 90, 9: 94, 10: 92, 11: 96, 12: 91, 13: 95, 14: 93, 15: 97}

SGR = re.compile(r"\x1b\[([0-9;]*)m")


def parse_capture(text):
    """Turns `capture-pane -p -e` output into rows of (glyph, fg, bg)."""
    rows = []
    fg, bg = 39, 49
    for line in text.split("\n"):
        cells = []
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                for part in (m.group(1) or "0").split(";"):
                    v = int(part or 0)
                    if v == 0:
                        fg, bg = 39, 49
                    elif 30 <= v <= 37 or 90 <= v <= 97 or v == 39:
                        fg = v
                    elif 40 <= v <= 47 or v == 49:
                        bg = v
                pos = m.end()
                continue
            cells.append((line[pos], fg, bg))
            pos += 1
        rows.append(cells)
    return rows


def program_below(root, binary=BINARY):
    """The pid of the program `binary`: process `root` or one of its descendants."""
    todo = [root]
    while todo:
        pid = todo.pop()
        try:
            if os.path.realpath(f"/proc/{pid}/exe") == os.path.realpath(binary):
                return pid
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                todo.extend(int(c) for c in f.read().split())
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            continue
    raise AssertionError("the program is not running")


def require_tmux():
    """Skips the case where tmux is missing, except in CI, where every case runs."""
    if shutil.which("tmux"):
        return
    if os.environ.get("CI"):
        raise AssertionError("tmux is not installed; CI runs every end-to-end case")
    raise unittest.SkipTest("tmux is not installed (scripts/install-deps installs it)")


def load_fixture(name):
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as f:
        return f.read().rstrip("\n").split("\n")


class CaseFolder:
    """The program's directory of one case (`dir`), as the host sees it."""

    def path(self, name):
        return os.path.join(self.dir, name)

    def write_file(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read_file(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()


class Session(CaseFolder):
    """One program run in a fresh directory, in an 80x25 (or other) pane."""

    # How the program's black background shows in a capture.
    black_backgrounds = (40,)

    def __init__(self, width=80, height=25, env=None, command=None, cwd=None):
        # The case's own folder holds the tmux socket, the exit status and,
        # unless the caller gives one, the program's directory.
        self.root = tempfile.mkdtemp(prefix="configqx-e2e-")
        self.socket = os.path.join(self.root, "tmux")
        self.status_file = os.path.join(self.root, "status")
        self.dir = cwd or os.path.join(self.root, "dos")
        if cwd is None:
            os.mkdir(self.dir)
        self.width, self.height = width, height
        environment = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": "tmux-256color"}
        environment.update(env or {})
        self.env = environment
        self.command = command or shlex.quote(BINARY)
        self.started = False

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *args],
                              capture_output=True, text=True, check=check)

    def start(self):
        require_tmux()
        exports = " ".join(f"{k}={shlex.quote(v)}" for k, v in self.env.items())
        # The status goes to a file outside the program's directory, and the
        # pane stays open without writing anything, so the screen the
        # program left can be read.
        # The shells around the program outlive a Ctrl-C or Ctrl-\\ sent to it.
        inner = "trap : INT QUIT; " + self.command
        script = (f"trap : INT QUIT; cd {shlex.quote(self.dir)} && "
                  f"env {exports} sh -c {shlex.quote(inner)}; "
                  f"echo $? > {shlex.quote(self.status_file)}; exec sleep 600")
        self.tmux("new-session", "-d", "-x", str(self.width), "-y", str(self.height),
                  "sh", "-c", script)
        self.started = True
        return self

    def __enter__(self):
        # A case that cannot start (skipped without tmux) never reaches __exit__.
        try:
            return self.start()
        except BaseException:
            self.close()
            raise

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.started:
            self.tmux("kill-server", check=False)
            self.started = False
        shutil.rmtree(self.root, ignore_errors=True)

    def send(self, *keys):
        self.tmux("send-keys", *keys)

    def send_literal(self, text):
        self.tmux("send-keys", "-l", text)

    def send_bytes(self, data):
        self.tmux("send-keys", "-H", *[f"{b:02x}" for b in data])

    def text(self):
        out = self.tmux("capture-pane", "-p").stdout
        rows = out.split("\n")
        return [r for r in rows[: self.height]]

    def cells(self):
        out = self.tmux("capture-pane", "-p", "-e").stdout
        return parse_capture(out)[: self.height]

    def cursor(self):
        out = self.tmux("display-message", "-p", "#{cursor_y} #{cursor_x}").stdout.split()
        return int(out[0]) + 1, int(out[1]) + 1

    def cursor_shown(self):
        return self.tmux("display-message", "-p", "#{cursor_flag}").stdout.strip() == "1"

    def modes(self):
        """The pane's cursor and line-wrap modes as tmux, the terminal, holds them."""
        out = self.tmux("display-message", "-p", "#{cursor_flag} #{wrap_flag}").stdout.split()
        return {"cursor shown": out[0] == "1", "line wrap": out[1] == "1"}

    def pane_pid(self):
        return int(self.tmux("display-message", "-p", "#{pane_pid}").stdout.strip())

    def dead_status(self):
        """The program's exit status once it has ended, else None."""
        try:
            with open(self.status_file) as f:
                text = f.read().strip()
        except FileNotFoundError:
            return None
        return int(text) if text else None

    def program_pid(self):
        """The pid of the program, somewhere below the pane's shell."""
        return program_below(self.pane_pid())

    def wait_for(self, predicate, timeout=5.0, what="condition"):
        """Polls the pane until predicate(self) holds."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                if predicate(self):
                    return
            except (IndexError, ValueError):
                pass
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}:\n" + "\n".join(self.text()))
            time.sleep(0.02)

    def wait_for_text(self, row, fragment, timeout=5.0):
        self.wait_for(lambda s: fragment in s.text()[row - 1], timeout,
                      f"{fragment!r} on row {row}")

    def wait_for_exit(self, timeout=5.0):
        self.wait_for(lambda s: s.dead_status() is not None, timeout, "program end")
        return self.dead_status()

    def wait_ready(self):
        self.wait_for_text(22, "SELECT ONE")
