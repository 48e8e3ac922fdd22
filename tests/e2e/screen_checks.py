"""Comparisons of a captured pane with the expected main screen."""

import os

from tmux_session import ANSI, load_fixture

START_TEXT = load_fixture("start_screen.txt")
START_COLOURS = load_fixture("start_colours.txt")
# The three help pages inside the frame, 24 rows each.
HELP_TEXTS = [load_fixture("help_screens.txt")[n * 24:n * 24 + 24] for n in range(3)]
HELP_COLOURS = [load_fixture("help_colours.txt")[n * 24:n * 24 + 24] for n in range(3)]

# Texts the cases look for, the same on every build.
FILES_FOLDER = "C:\\QX-TERR\\FILES\\"
EMPTY_NAME_FIELD = "\u2588" * 8
SAVED = "Saved new configuration for QX-TERRAnov in "


def assert_screen(test, session, texts, colours=None, rows=24):
    """Rows 1..rows as text, and for non-blank cells the colour and a black background."""
    cells = session.cells()
    for r in range(rows):
        row = cells[r]
        text = "".join(c[0] for c in row)
        test.assertEqual(text.ljust(80)[:80], texts[r], f"row {r + 1}")
        if colours is None:
            continue
        for c, mark in enumerate(colours[r]):
            if mark == ".":
                continue
            glyph, fg, bg = row[c]
            test.assertEqual(fg, ANSI[int(mark, 16)], f"colour at row {r + 1} column {c + 1}")
            test.assertIn(bg, session.black_backgrounds, f"background at row {r + 1} column {c + 1}")


def wait_for_help_page(test, session, page):
    """Help page `page` (1 to 3) drawn in full, cell for cell and colour for colour."""
    session.wait_for(lambda x: x.text()[:24] == HELP_TEXTS[page - 1], what=f"help page {page}")
    assert_screen(test, session, HELP_TEXTS[page - 1], HELP_COLOURS[page - 1])


def assert_disk_error_screen(test, text, cause):
    """DISK ERROR over the main screen, and below the frame the line saying why."""
    test.assertEqual(text[22], "║ DISK ERROR" + " " * 67 + "║")
    test.assertEqual(text[1], START_TEXT[1])
    test.assertEqual(text[23], START_TEXT[23])
    test.assertEqual(text[24], cause)


def with_value(texts, colours, row, value):
    """The expected rows with `value` in the value column of `row` (1-based)."""
    texts, colours = list(texts), list(colours)
    text = texts[row - 1]
    texts[row - 1] = text[:46] + value.ljust(33) + text[79:]
    mask = "".join("." if ch == " " else "B" for ch in value.ljust(33))
    colours[row - 1] = colours[row - 1][:46] + mask + colours[row - 1][79:]
    return texts, colours


def no_command_keys(kind):
    """The keys of tests/fixtures/no_command_keys.txt that cases of `kind` send
    (t tmux, w Wine, d DOSBox), by tmux's names."""
    keys = []
    for line in load_fixture("no_command_keys.txt"):
        if line.startswith("#"):
            continue
        name, _, kinds = line.split()[:3]
        if kind in kinds:
            keys.append(name)
    return keys


def assert_no_command_acted(test, session):
    """After keys that are no command: option 7 still works, nothing else changed, Q quits."""
    session.send("7")
    session.wait_for_text(11, "ON")
    test.assertIsNone(session.dead_status())
    texts, colours = with_value(START_TEXT, START_COLOURS, 11, "ON")
    assert_screen(test, session, texts, colours)
    test.assertEqual(os.listdir(session.dir), [])
    session.send("q")
    test.assertEqual(session.wait_for_exit(), 0)
