"""Comparisons of a captured pane with the expected main screen."""

from tmux_session import ANSI, load_fixture

START_TEXT = load_fixture("start_screen.txt")
START_COLOURS = load_fixture("start_colours.txt")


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
            test.assertEqual(bg, 40, f"background at row {r + 1} column {c + 1}")
