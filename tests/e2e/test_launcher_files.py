import os
import re
import unittest

from pty_session import PtyRun
from screen_checks import START_TEXT, assert_disk_error_screen
from tmux_session import Session

# The bytes that give the terminal back: autowrap on, cursor shown,
# bracketed paste off.
RESTORE_MODES = b"\x1b[?7h\x1b[?25h\x1b[?2004l"
SGR = re.compile(rb"\x1b\[[0-9;]*m")


def assert_terminal_colours(test, cells, rows):
    """Every cell of the rows (1-based) in the terminal's own colours, none black."""
    for row in rows:
        for col, (glyph, fg, bg) in enumerate(cells[row - 1], 1):
            test.assertEqual(bg, 49, f"background at row {row} column {col}")
            if glyph != " ":
                test.assertEqual(fg, 39, f"colour at row {row} column {col}")


class LauncherFiles(unittest.TestCase):
    def test_file_present_at_start_save_and_exit_status(self):
        s = Session()
        s.write_file("QXS.BAT", b"qx-terr 2ze\r\nREM more\r\n")
        with s:
            s.wait_ready()
            text = s.text()
            self.assertEqual(text[5][46:79], "C:\\QX-TERR\\FILES\\".ljust(33))
            self.assertEqual(text[9][46:79], "EGA".ljust(33))
            self.assertEqual(text[12][46:79], "ON".ljust(33))
            s.send("5", "2", "S")
            self.assertEqual(s.wait_for_exit(), 0)
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr a9ez\r\n")
            text = s.text()
            self.assertEqual(text[0].rstrip(), "Saved new configuration for QX-TERRAnov in QXS.BAT")
            self.assertTrue(all(line.strip() == "" for line in text[1:]))
            self.assertEqual(sorted(os.listdir(s.dir)), ["QXS.BAT"])
            # Cleared in the terminal's own colours and the words in them,
            # so that the shell goes on in the user's colours.
            assert_terminal_colours(self, s.cells(), range(1, 26))

    # A pane one row taller than the screen, so that the line saying why,
    # which goes below the screen, scrolls nothing away.
    def test_zero_byte_file_is_a_disk_error_that_stays_on_screen(self):
        s = Session(height=26)
        s.write_file("QXS.BAT", b"")
        with s:
            self.assertEqual(s.wait_for_exit(), 1)
            text = s.text()
            self.assertEqual(text[0], START_TEXT[0])
            # Below the frame, after the screen was restored: why.
            assert_disk_error_screen(self, text, "configqx: cannot read QXS.BAT: No line to read")
            # The prompt goes below the frame and that line, not over them.
            self.assertEqual(s.cursor(), (26, 1))
            # That line, and the prompt's row, in the terminal's own colours.
            assert_terminal_colours(self, s.cells(), (25, 26))
            self.assertEqual(s.read_file("QXS.BAT"), b"")

    def test_read_only_file_is_a_disk_error_and_stays_as_it_is(self):
        s = Session(height=26)
        s.write_file("QXS.BAT", b"qx-terr b\r\n")
        os.chmod(s.path("QXS.BAT"), 0o444)
        with s:
            s.wait_ready()
            s.send("9", "s")
            self.assertEqual(s.wait_for_exit(), 1)
            self.assertIn("DISK ERROR", s.text()[22])
            self.assertIn("<S>  Save above configuration and quit", s.text()[14])
            self.assertEqual(s.text()[24], "configqx: cannot write QXS.BAT: Read-only file")
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr b\r\n")
            self.assertEqual(sorted(os.listdir(s.dir)), ["QXS.BAT"])


class TheBytesThatEnd(unittest.TestCase):
    """What the program writes last, straight from a pty: the terminal's own colours."""

    def test_a_save_clears_in_the_terminal_colours_and_writes_its_words_in_them(self):
        with PtyRun() as run:
            run.wait_ready()
            run.send(b"S")
            self.assertEqual(run.wait_for_end(), 0)
            end = bytes(run.output[run.output.rfind(b"\x1b[2J") - 4:])
            self.assertEqual(end, b"\x1b[0m\x1b[2J\x1b[H"
                             b"Saved new configuration for QX-TERRAnov in QXS.BAT\n\r" + RESTORE_MODES)

    def test_after_disk_error_the_cause_goes_below_on_a_row_erased_in_the_terminal_colours(self):
        with PtyRun(files={"QXS.BAT": b""}) as run:
            self.assertEqual(run.wait_for_end(), 1)
            output = bytes(run.output)
            end = output[output.rfind(b"DISK ERROR"):]
            # The last colour set is the terminal's own; then the line below
            # the screen is reached and erased to the end of the screen.
            self.assertEqual(SGR.findall(end)[-1], b"\x1b[0m")
            self.assertTrue(end.endswith(b"\x1b[0m\x1b[24H\r\n\x1b[J" + RESTORE_MODES +
                                         b"configqx: cannot read QXS.BAT: No line to read\r\n"),
                            end[-120:])


if __name__ == "__main__":
    unittest.main()
