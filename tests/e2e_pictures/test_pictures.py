"""Screenshots of real terminal emulators under Xvfb, judged cell by cell.

Each terminal (xterm, GNU screen in xterm with its default settings and
with `defbce on`, tmux in xterm, rxvt-unicode, st) runs the program in a
dark and a light theme of its own, with a fixed palette, font and size. The
keys come through the X server, as a user types them. At each screen the
picture must show what the screen model says: every written cell holds its
colour from the palette, every blank of the program's screen is black, and
at the end the shell prompt is in the terminal's own colours. The cells are
found from two marks the session draws before the program starts, so any
font size maps to pixels.
"""

import concurrent.futures
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, "..", "..", "build")
BINARY = os.path.abspath(os.environ.get("CONFIGQX") or os.path.join(BUILD, "configqx"))
PAINT_DUMP = os.path.abspath(os.environ.get("PAINT_DUMP") or
                             os.path.join(BUILD, "tests", "paint_dump"))

ROWS, COLUMNS = 27, 80  # the program's 25 rows, the cause of a DISK ERROR and the prompt
PROMPT = "PROMPT>"

# The same 16 colours in every terminal, so that each cell's colour is known.
PALETTE = ["#000000", "#cd0000", "#00cd00", "#cdcd00", "#0000ee", "#cd00cd", "#00cdcd",
           "#e5e5e5", "#7f7f7f", "#ff0000", "#00ff00", "#ffff00", "#5c5cff", "#ff00ff",
           "#00ffff", "#ffffff"]
# The terminal's palette entry for each of the program's colours (its
# blue is the terminal's colour 4, its red 1).
PALETTE_OF_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
# Neither theme's background is the program's black, so a blank left in it
# shows.
THEMES = {
    "dark": {"fg": "#d8c070", "bg": "#182848"},
    "light": {"fg": "#302010", "bg": "#fff8e8"},
}
MARK = "#cd0000"  # the calibration marks: palette red
TOLERANCE = 48  # per channel; fonts are drawn without antialiasing


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def near(pixel, colour):
    return all(abs(a - b) <= TOLERANCE for a, b in zip(pixel, colour))


def have(*tools):
    return all(shutil.which(t) for t in tools)


# One font for all, drawn without antialiasing so that a pixel is a glyph's
# colour or its background. A scalable font: GNU screen with `defbce on`
# writes a blank in a colour as the DEC graphics blank (ESC ( 0 _), which
# xterm showed as a box with its bitmap font "fixed".
XFT_FONT = "DejaVu Sans Mono:pixelsize=13:antialias=false:hinting=false"


def xterm(theme, command):
    resources = [f"XTerm*color{i}: {c}" for i, c in enumerate(PALETTE)]
    resources += ["XTerm*boldMode: false", "XTerm*colorBDMode: false", "XTerm*cursorBlink: false"]
    args = ["xterm", "-geometry", f"{COLUMNS}x{ROWS}+0+0", "-b", "0", "-fa", XFT_FONT,
            "-fg", theme["fg"], "-bg", theme["bg"], "-u8", "+sb"]
    for r in resources:
        args += ["-xrm", r]
    return args + ["-e", "sh", "-c", command]


def urxvt(theme, command):
    args = ["urxvt", "-geometry", f"{COLUMNS}x{ROWS}+0+0", "-b", "0", "-w", "0", "+sb",
            "-fn", "xft:" + XFT_FONT, "-fg", theme["fg"], "-bg", theme["bg"]]
    for i, c in enumerate(PALETTE):
        args += [f"-color{i}", c]
    return args + ["-e", "sh", "-c", command]


def st(theme, command):
    # st takes no colours on its command line: the session sets its palette
    # and its default colours with the terminal's own sequences first.
    sets = "".join(f"\\033]4;{i};{c}\\007" for i, c in enumerate(PALETTE))
    sets += f"\\033]10;{theme['fg']}\\007\\033]11;{theme['bg']}\\007"
    command = f"printf '{sets}'; {command}"
    return ["st", "-g", f"{COLUMNS}x{ROWS}+0+0", "-f", XFT_FONT, "-e", "sh", "-c", command]


def screen_name(work):
    return "configqx-pictures-" + os.path.basename(os.path.dirname(work))


def end_multiplexers(work):
    """Ends a GNU screen or tmux of the session, whose server outlives the terminal."""
    subprocess.run(["screen", "-S", screen_name(work), "-X", "quit"], capture_output=True)
    subprocess.run(["tmux", "-S", os.path.join(work, "tmux-socket"), "kill-server"],
                   capture_output=True)


def in_screen(bce):
    def make(theme, command, work):
        rc = os.path.join(work, "screenrc")
        with open(rc, "w") as f:
            f.write("startup_message off\n" + ("defbce on\n" if bce else ""))
        inner = (f"screen -S {screen_name(work)} -c {shlex.quote(rc)} "
                 f"sh -c {shlex.quote(command)}")
        return xterm(theme, inner)
    return make


def in_tmux(theme, command, work):
    socket = os.path.join(work, "tmux-socket")
    inner = (f"tmux -S {shlex.quote(socket)} -f /dev/null new-session "
             f"{shlex.quote(command)} \\; set-option status off")
    return xterm(theme, inner)


# name: (the command line for a theme and the session's command, tools needed)
TERMINALS = {
    "xterm": (lambda theme, command, work: xterm(theme, command), ("xterm",)),
    "screen in xterm": (in_screen(False), ("xterm", "screen")),
    "screen in xterm, defbce on": (in_screen(True), ("xterm", "screen")),
    "tmux in xterm": (in_tmux, ("xterm", "tmux")),
    "rxvt-unicode": (lambda theme, command, work: urxvt(theme, command), ("urxvt",)),
    "st": (lambda theme, command, work: st(theme, command), ("st",)),
}


class Expected:
    """What each cell must show: a glyph in a colour, or a blank in a background."""

    def __init__(self, background):
        # (row, col) -> ("text", colour) or ("blank", colour); others unchecked
        self.cells = {}
        self.background = background  # behind the glyphs

    @staticmethod
    def of_model(rows_file, palette, end_theme=None):
        """The screen model paint_dump wrote; at an end, drawn in `end_theme`."""
        with open(rows_file, encoding="utf-8") as f:
            lines = f.read().split("\n")
        masks = lines[24:48]
        cursor = tuple(int(v) for v in lines[48].split())
        e = Expected(palette[0] if end_theme is None else end_theme["bg"])
        for r in range(24):
            for c in range(COLUMNS):
                mark = masks[r][c] if c < len(masks[r]) else "."
                if (r + 1, c + 1) == cursor:
                    continue  # the cursor may cover the cell
                if end_theme is not None:
                    kind = "text" if mark != "." else "blank"
                    e.cells[(r + 1, c + 1)] = (kind, end_theme["fg" if mark != "." else "bg"])
                elif mark == ".":
                    e.cells[(r + 1, c + 1)] = ("blank", palette[0])
                else:
                    e.cells[(r + 1, c + 1)] = ("text", palette[PALETTE_OF_COLOUR[int(mark, 16)]])
        if end_theme is None:
            for c in range(COLUMNS):  # row 25: cleared by the program
                e.cells[(25, c + 1)] = ("blank", palette[0])
        return e


class Screen:
    """A screenshot of the X display, with the cell geometry of its terminal."""

    def __init__(self, display):
        xwd = subprocess.run(["xwd", "-root", "-silent", "-display", display],
                             capture_output=True, check=True).stdout
        out = subprocess.run(["convert", "xwd:-", "-depth", "8", "ppm:-"], input=xwd,
                             capture_output=True, check=True).stdout
        # P6 header: magic, width, height, maxval, with comment lines between.
        fields, pos = [], 0
        while len(fields) < 4:
            while out[pos:pos + 1].isspace():
                pos += 1
            if out[pos:pos + 1] == b"#":
                pos = out.index(b"\n", pos) + 1
                continue
            end = pos
            while not out[end:end + 1].isspace():
                end += 1
            fields.append(out[pos:end])
            pos = end
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = out[pos + 1:]
        self.ppm = out

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


class Geometry:
    def __init__(self, x0, y0, cell_w, cell_h):
        self.x0, self.y0, self.cell_w, self.cell_h = x0, y0, cell_w, cell_h

    def cell_pixels(self, screen, row, col):
        x = self.x0 + (col - 1) * self.cell_w
        y = self.y0 + (row - 1) * self.cell_h
        return [screen.pixel(x + dx, y + dy)
                for dy in range(self.cell_h) for dx in range(self.cell_w)]


def calibrate(screen):
    """From the two marks: a red cell at row 1, column 1 and at the last row, last column."""
    mark = rgb(MARK)
    xs, ys = [], []
    for y in range(screen.height):
        row = screen.data[y * screen.width * 3:(y + 1) * screen.width * 3]
        for x in range(screen.width):
            if near(tuple(row[x * 3:x * 3 + 3]), mark):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    left, top, right, bottom = min(xs), min(ys), max(xs), max(ys)
    cell_w = (right - left + 1) / COLUMNS
    cell_h = (bottom - top + 1) / ROWS
    if abs(cell_w - round(cell_w)) > 0.05 or abs(cell_h - round(cell_h)) > 0.05:
        return None
    return Geometry(left, top, round(cell_w), round(cell_h))


def judge(screen, geometry, expected):
    """The cells that do not look as they must, as (row, col, why).

    A blank is its background all over; a glyph has pixels of its colour,
    and every other pixel of it is the background.
    """
    wrong = []
    background = rgb(expected.background)
    for (row, col), (kind, colour) in expected.cells.items():
        want = rgb(colour)
        pixels = geometry.cell_pixels(screen, row, col)
        if kind == "blank":
            bad = [p for p in pixels if not near(p, want)]
            if bad:
                wrong.append((row, col, f"blank with {len(bad)} pixels not {colour}: {bad[0]}"))
        elif not any(near(p, want) for p in pixels):
            wrong.append((row, col, f"glyph without a pixel of {colour}"))
        else:
            bad = [p for p in pixels if not near(p, want) and not near(p, background)]
            if bad:
                wrong.append((row, col, f"glyph with {len(bad)} pixels neither {colour} nor "
                              f"{expected.background}: {bad[0]}"))
    return wrong


def judge_end_rows(screen, geometry, theme, rows, prompt_row):
    """Rows in the terminal's own colours only, and the prompt in them."""
    fg, bg = rgb(theme["fg"]), rgb(theme["bg"])
    wrong = []
    for row in rows:
        for col in range(1, COLUMNS + 1):
            pixels = geometry.cell_pixels(screen, row, col)
            others = [p for p in pixels if not near(p, fg) and not near(p, bg)]
            # The cursor after the prompt is drawn in the theme's colours too,
            # or as their inverse: the prompt's row is judged by its text.
            if others and not (row == prompt_row and col > len(PROMPT)):
                wrong.append((row, col, f"not in the terminal's colours: {others[0]}"))
    for col in range(1, len(PROMPT) + 1):
        if not any(near(p, fg) for p in geometry.cell_pixels(screen, prompt_row, col)):
            wrong.append((prompt_row, col, "prompt character not in the terminal's foreground"))
    return wrong


class Display:
    """An Xvfb server of its own, on a display number it finds free."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                      "800x600x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = f":{number}"

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Session:
    """One terminal on a display, running: the marks, a wait, the program, the prompt."""

    def __init__(self, display, terminal, theme, work):
        self.display, self.work = display, work
        self.go = os.path.join(work, "go")
        self.done = os.path.join(work, "done")
        os.mkfifo(self.go)
        os.mkfifo(self.done)
        # The cursor hidden and away, so that it covers neither mark.
        marks = (f"\\033[0m\\033[2J\\033[H\\033[41m \\033[{ROWS};{COLUMNS}H \\033[0m"
                 f"\\033[?25l\\033[{ROWS // 2};{COLUMNS // 2}H")
        command = (f"printf '{marks}'; read x < {shlex.quote(self.go)}; "
                   f"printf '\\033[0m\\033[2J\\033[H'; cd {shlex.quote(work)} && "
                   f"{shlex.quote(BINARY)}; printf '{PROMPT}'; read x < {shlex.quote(self.done)}")
        make, _ = TERMINALS[terminal]
        args = make(theme, command, work)
        env = dict(os.environ, DISPLAY=display.name, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   HOME=work)
        env.pop("TERM", None)
        env.pop("TMUX", None)
        env.pop("STY", None)
        self.proc = subprocess.Popen(args, env=env, cwd=work, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        self.geometry = None
        deadline = time.monotonic() + 20
        while self.geometry is None:
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise AssertionError(f"{terminal}: the marks never showed")
            time.sleep(0.2)
            self.geometry = calibrate(Screen(display.name))
        # The pointer over the window: without a window manager the keys go
        # to the window under it.
        self.xdotool("mousemove", str(self.geometry.x0 + 20), str(self.geometry.y0 + 20))
        with open(self.go, "w") as f:
            f.write("\n")

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display.name),
                       check=True, capture_output=True)

    def key(self, name):
        self.xdotool("key", "--delay", "50", name)
        if name == "Escape":
            # A multiplexer holds an Esc a while (tmux 500 ms, screen 300 ms)
            # for the rest of a sequence: the next key comes after that.
            time.sleep(0.8)

    def wait_for(self, check, what, timeout=10.0):
        """Screenshots until `check(screen)` finds nothing wrong; the last findings else."""
        deadline = time.monotonic() + timeout
        while True:
            screen = Screen(self.display.name)
            wrong = check(screen)
            if not wrong or time.monotonic() > deadline:
                if wrong and os.environ.get("PICTURES_KEEP"):
                    keep = os.path.join(os.environ["PICTURES_KEEP"],
                                        f"{what}-{self.display.name[1:]}.png".replace(" ", "_"))
                    subprocess.run(["convert", "ppm:-", keep], input=screen.ppm, check=True)
                return wrong
            time.sleep(0.2)

    def close(self):
        # The session's shell ends, and with its one window GNU screen and
        # tmux, whose servers live apart from the terminal's processes.
        try:
            fd = os.open(self.done, os.O_WRONLY | os.O_NONBLOCK)
            os.write(fd, b"\n")
            os.close(fd)
        except OSError:  # the shell is gone already
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, 15)
            self.proc.wait()
            if shutil.which("screen") and shutil.which("tmux"):
                end_multiplexers(self.work)


def models(keys, work, disk_error=False):
    """The screen models of a run with `keys`, as paint_dump writes them."""
    os.makedirs(work)
    if disk_error:
        os.mkdir(os.path.join(work, "QXS.BAT"))
    subprocess.run([PAINT_DUMP, work, keys], check=True, cwd=work)
    return sorted(os.path.join(work, f) for f in os.listdir(work) if f.endswith(".rows"))


# Each run: its keys (xdotool's names and paint_dump's characters), the
# states judged on the way (the index of paint_dump's screen after each
# key, from 0 at start) and how it ends.
RUNS = {
    "menu, help, name field and Save": {
        "keys": [("2", "2"), ("2", "2"), ("6", "6"), ("H", "H"), ("Escape", "\x1b"),
                 ("1", "1"), ("Escape", "\x1b"), ("S", "S")],
        "states": {0: "start screen", 3: "after the keys 226", 4: "on a help page",
                   6: "in the name field"},
        "end": "after Save",
    },
    "Quit": {"keys": [("Q", "Q")], "states": {0: "start screen"}, "end": "after Quit"},
    "DISK ERROR": {"keys": [], "states": {}, "end": "after DISK ERROR", "disk_error": True},
}


def run_case(display, terminal, theme_name, run_name, scratch):
    """Runs one session; returns the failures as lines of text."""
    theme = THEMES[theme_name]
    run = RUNS[run_name]
    work = tempfile.mkdtemp(dir=scratch)
    dumps = models("".join(k for _, k in run["keys"]), os.path.join(work, "models"),
                   run.get("disk_error", False))
    session_dir = os.path.join(work, "session")
    os.mkdir(session_dir)
    if run.get("disk_error"):
        os.mkdir(os.path.join(session_dir, "QXS.BAT"))
    failures = []

    def report(state, wrong):
        for row, col, why in wrong[:5]:
            failures.append(f"{terminal}, {theme_name}, {state}: row {row} col {col}: {why}")
        if len(wrong) > 5:
            failures.append(f"{terminal}, {theme_name}, {state}: {len(wrong)} cells wrong in all")

    session = Session(display, terminal, theme, session_dir)
    try:
        g = session.geometry
        for step in range(len(run["keys"]) + 1):
            if step in run["states"]:
                expected = Expected.of_model(dumps[step], PALETTE)
                report(run["states"][step],
                       session.wait_for(lambda s, e=expected: judge(s, g, e), run["states"][step]))
            if step < len(run["keys"]):
                session.key(run["keys"][step][0])
        # The end: the program's last screen, then the prompt in the
        # terminal's own colours.
        last = dumps[-1]
        with open(last, encoding="utf-8") as f:
            lines = f.read().split("\n")
        if run.get("disk_error"):
            # The screen stays; the cause on row 25, below it, and the prompt.
            expected = Expected.of_model(last, PALETTE)
            prompt_row = 26
            own_rows = [25, 26, 27]
        else:
            # Quit and Save leave only text in the terminal's own colours.
            expected = Expected.of_model(last, PALETTE, end_theme=theme)
            written = [r for r in range(24) if lines[r].strip()]
            prompt_row = (written[-1] + 2) if written else 1
            own_rows = sorted({prompt_row, 25, 26, 27})
        for row in own_rows:
            for c in range(1, COLUMNS + 1):
                expected.cells.pop((row, c), None)

        def end_check(s):
            return judge(s, g, expected) + judge_end_rows(s, g, theme, own_rows, prompt_row)
        report(run["end"], session.wait_for(end_check, run["end"]))
    finally:
        session.close()
    return failures


class Pictures(unittest.TestCase):
    """Every terminal, in both themes, shows the model's cells and leaves the user's colours."""

    @classmethod
    def setUpClass(cls):
        if not have("Xvfb", "xdotool", "xwd", "convert"):
            if os.environ.get("CI"):
                raise AssertionError("CI has Xvfb, xdotool, xwd and ImageMagick")
            raise unittest.SkipTest("needs Xvfb, xdotool, xwd and ImageMagick")
        cls.scratch = tempfile.mkdtemp(prefix="configqx-pictures-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def test_every_terminal_and_theme(self):
        cases = [(t, th) for t in TERMINALS for th in THEMES]
        only = os.environ.get("PICTURES_ONLY")
        if only:
            cases = [c for c in cases if only in f"{c[0]}, {c[1]}"]
        for terminal, _ in cases:
            if not have(*TERMINALS[terminal][1]) and os.environ.get("CI"):
                self.fail(f"CI has {terminal}")

        def one(case):
            terminal, theme = case
            if not have(*TERMINALS[terminal][1]):
                return (terminal, theme, None)
            display = Display()
            try:
                failures = []
                for run_name in RUNS:
                    failures += run_case(display, terminal, theme, run_name, self.scratch)
                return (terminal, theme, failures)
            finally:
                display.close()

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(one, cases))
        failures = []
        for terminal, theme, found in results:
            if found is None:
                print(f"skipped {terminal}, {theme}: not installed", file=sys.stderr)
            elif found:
                failures += found
            else:
                print(f"passed {terminal}, {theme}", file=sys.stderr)
        self.assertEqual(failures, [], "\n" + "\n".join(failures))


if __name__ == "__main__":
    unittest.main()
