"""A terminal that follows the bytes configqx sends, and the fewest bytes
any painter using the same sequences would need between two of its screens.

The terminal understands the sequences the renderer may use (cursor moves,
erases, colours, modes, CR, LF, BS, BEL) and refuses every other, so the
bench also checks that the real bytes give a screen that it can read.
"""

import copy
import re

CSI = re.compile(rb"\x1b\[(\??)([0-9;]*)([@-~])")


class Terminal:
    """Cells of (glyph, foreground, background), cursor, colours, modes."""

    def __init__(self, rows=25, columns=80):
        self.rows, self.columns = rows, columns
        self.cells = [[(" ", 39, 49)] * columns for _ in range(rows)]
        self.row, self.col = 1, 1
        self.fg, self.bg = 39, 49
        self.cursor_visible = True
        self.modes = set()  # private modes set (?7l counts as "7l")

    def copy(self):
        return copy.deepcopy(self)

    def feed(self, data):
        pos = 0
        while pos < len(data):
            b = data[pos]
            if b == 0x1B:
                m = CSI.match(data, pos)
                if not m:
                    raise ValueError(f"unknown escape at {data[pos:pos + 8]!r}")
                self.csi(m.group(1), m.group(2).decode(), chr(m.group(3)[0]))
                pos = m.end()
            elif b == 0x0D:
                self.col = 1
                pos += 1
            elif b == 0x0A:
                self.row = min(self.rows, self.row + 1)
                pos += 1
            elif b == 0x08:
                self.col = max(1, self.col - 1)
                pos += 1
            elif b == 0x07:
                pos += 1
            elif b < 0x20:
                raise ValueError(f"unknown control {b:#x}")
            else:
                length = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                glyph = data[pos:pos + length].decode()
                self.cells[self.row - 1][self.col - 1] = (glyph, self.fg, self.bg)
                self.col = min(self.columns, self.col + 1)  # auto-wrap is off
                pos += length

    def csi(self, private, params, final):
        args = [int(p) if p else 0 for p in params.split(";")] if params else []
        n = args[0] if args and args[0] else 1
        if private:
            if final not in "hl":
                raise ValueError(f"unknown private sequence ?{params}{final}")
            for p in params.split(";"):
                self.modes.discard(p + ("l" if final == "h" else "h"))
                self.modes.add(p + final)
                if p == "25":
                    self.cursor_visible = final == "h"
            return
        if final == "H":
            self.row = min(self.rows, args[0] if args and args[0] else 1)
            self.col = min(self.columns, args[1] if len(args) > 1 and args[1] else 1)
        elif final == "A":
            self.row = max(1, self.row - n)
        elif final == "B":
            self.row = min(self.rows, self.row + n)
        elif final == "C":
            self.col = min(self.columns, self.col + n)
        elif final == "D":
            self.col = max(1, self.col - n)
        elif final == "G":
            self.col = min(self.columns, n)
        elif final == "X":
            for c in range(self.col, min(self.columns, self.col + n - 1) + 1):
                self.cells[self.row - 1][c - 1] = (" ", self.fg, self.bg)
        elif final == "K" and not args:
            for c in range(self.col, self.columns + 1):
                self.cells[self.row - 1][c - 1] = (" ", self.fg, self.bg)
        elif final == "J" and args == [2]:
            self.cells = [[(" ", self.fg, self.bg)] * self.columns for _ in range(self.rows)]
        elif final == "m":
            for v in args or [0]:
                if v == 0:
                    self.fg, self.bg = 39, 49
                elif 30 <= v <= 37 or 90 <= v <= 97:
                    self.fg = v
                elif 40 <= v <= 47:
                    self.bg = v
                else:
                    raise ValueError(f"unknown colour {v}")
        else:
            raise ValueError(f"unknown sequence {params}{final}")


# The shortest forms of the sequences a painter may use.
SGR_COLOUR = 5     # ESC [ 3 n m
SGR_RESET = 3      # ESC [ m
CLEAR = 4          # ESC [ 2 J
BLANKS_ERASED = 3  # ESC [ X or ESC [ K: a run of blanks costs at most this
MOVE = 1           # CR, LF or BS: no move is shorter
HOME = 3           # ESC [ H
CURSOR_MODE = 6    # ESC [ ? 2 5 h / l
MODE_BACK = {"7l": len(b"\x1b[?7h"), "25l": len(b"\x1b[?25h"), "2004h": len(b"\x1b[?2004l")}


def differs(want, have):
    """Whether a cell must be written: blanks compare without their colour."""
    if want[0] != have[0]:
        return True
    return want[0] != " " and want[1] != have[1]


def floor(before, after):
    """Fewest bytes from screen `before` to `after` in the sequences above:
    every changed glyph, each run of changed blanks, one move to each run
    of changed cells that does not start under the cursor, one colour
    change for each colour of changed glyphs the terminal is not set to,
    the cursor's visibility when it changes, and its last move when it is
    shown somewhere else than where the changes end."""
    total = 0
    runs = 0
    colours = set()
    first_run_at = None
    last_end = (before.row, before.col)
    for r in range(before.rows):
        c = 0
        while c < before.columns:
            if not differs(after.cells[r][c], before.cells[r][c]):
                c += 1
                continue
            start = c
            blanks = 0
            while c < before.columns and differs(after.cells[r][c], before.cells[r][c]):
                glyph, fg, _ = after.cells[r][c]
                if glyph == " ":
                    blanks += 1
                else:
                    total += min(blanks, BLANKS_ERASED) + len(glyph.encode())
                    blanks = 0
                    colours.add(fg)
                c += 1
            total += min(blanks, BLANKS_ERASED)
            runs += 1
            if first_run_at is None:
                first_run_at = (r + 1, start + 1)
            last_end = (r + 1, min(before.columns, c + 1))
    moves = runs - (1 if first_run_at == (before.row, before.col) else 0)
    total += MOVE * moves
    total += SGR_COLOUR * len(colours - {before.fg})
    if after.cursor_visible != before.cursor_visible:
        total += CURSOR_MODE
    if after.cursor_visible and (after.row, after.col) != last_end:
        total += MOVE
    return total


def start_floor(start):
    """From a terminal of unknown content to the first screen: its modes,
    the black background, one clear, then every glyph as above."""
    blank = Terminal(start.rows, start.columns)
    blank.fg = blank.bg = None  # unknown colours: every colour must be set
    blank.cursor_visible = start.cursor_visible
    modes = sum(len(f"\x1b[?{m}") for m in start.modes)
    return modes + SGR_COLOUR + CLEAR + floor(blank, start)


def end_floor(before, modes_set):
    """To a blank screen in the terminal's own colours, cursor home, and
    every mode the program set given back."""
    home = 0 if (before.row, before.col) == (1, 1) else MOVE if before.row == 1 else HOME
    return SGR_RESET + CLEAR + home + sum(MODE_BACK[m] for m in modes_set if m in MODE_BACK)
