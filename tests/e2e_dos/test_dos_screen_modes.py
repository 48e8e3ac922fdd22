"""CONFIGQX.EXE in DOSBox from the screen a user left: the colours the prompt
comes back in after each way out, read from the attribute bytes of the text
buffer, and the video mode (rows, columns, page) after Quit and a save.

SETMODE.COM (setmode.asm) puts the screen into the user's state just before
the program starts; KEYFEED saves the text buffer and the BIOS's video data
when the program asks for a key and once it has ended."""

import unittest

from dosbox_run import DosRun, assert_disk_error_end, assert_quit_screen
from screen_checks import SAVED, START_COLOURS, START_TEXT, assert_screen

CONFIRMATION = SAVED + "QXS.BAT"
NO_LINE = "configqx: cannot read QXS.BAT: No line to read"

# SETMODE's arguments: mode, scan lines (01 350, 02 400), font (12 8x8),
# page, attribute to blank the page in (00: none).
STANDARD = "03 00 00 00 07"
YELLOW_ON_BLUE = "03 00 00 00 1E"

# The user's screen, and what the BIOS data say of it: (mode, columns, rows, page).
USER_MODES = [
    ("40 columns", "01 00 00 00 07", (1, 40, 25, 0)),
    ("40 columns, black and white", "00 00 00 00 07", (0, 40, 25, 0)),
    ("43 rows", "03 01 12 00 07", (3, 80, 43, 0)),
    ("50 rows", "03 02 12 00 07", (3, 80, 50, 0)),
    ("graphics 640x480", "12 00 00 00 00", (0x12, 80, 30, 0)),
    ("graphics 320x200", "13 00 00 00 00", (0x13, 40, 25, 0)),
    ("page 1", "03 00 00 01 07", (3, 80, 25, 1)),
]


def video(screen):
    return (screen.mode, screen.columns, screen.rows, screen.page)


def user_session(run, setmode, **kwargs):
    s = run.session(**kwargs)
    s.setup = [f"D:\\SETMODE.COM {setmode}"]
    return s


def attribute_counts(screen):
    counts = {}
    for row in screen.attrs:
        for a in row:
            counts[a] = counts.get(a, 0) + 1
    return counts


class PromptColours(unittest.TestCase):
    def test_every_way_out_leaves_the_prompt_in_the_attribute_the_screen_had(self):
        with DosRun() as run:
            sessions = {}
            for name, setmode in (("grey", STANDARD), ("yellow on blue", YELLOW_ON_BLUE)):
                sessions[name, "quit"] = user_session(run, setmode, keys=["2", "q"])
                sessions[name, "save"] = user_session(run, setmode, keys=["2", "S"])
                sessions[name, "disk error"] = user_session(run, setmode, keys=["q"])
                sessions[name, "disk error"].write_file("QXS.BAT", b"")
            run.add_tool("setmode.asm", "SETMODE.COM")
            run.start()
            for (name, way), s in sessions.items():
                attribute = 0x07 if name == "grey" else 0x1E
                with self.subTest(screen=name, way=way):
                    if way != "disk error":
                        assert_screen(self, s.screens[0], START_TEXT, START_COLOURS)
                    end = s.end
                    self.assertEqual(video(end), (3, 80, 25, 0))
                    if way == "quit":
                        self.assertEqual(attribute_counts(end), {attribute: 2000})
                        if name == "grey":
                            assert_quit_screen(self, end)
                        self.assertEqual(s.errorlevel, 0)
                    elif way == "save":
                        # The confirmation in light grey, and no cell left in
                        # the prompt's green of the main screen.
                        self.assertEqual(end.text()[0], CONFIRMATION.ljust(80))
                        self.assertEqual(end.attrs[0][:len(CONFIRMATION)],
                                         [0x07] * len(CONFIRMATION))
                        expected = {0x07: 2000} if attribute == 0x07 else {
                            0x07: len(CONFIRMATION), attribute: 2000 - len(CONFIRMATION)}
                        self.assertEqual(attribute_counts(end), expected)
                        self.assertEqual(end.cursor, (2, 1))
                        self.assertEqual(s.errorlevel, 0)
                    else:
                        # The main screen stays; the cause, on the row the
                        # program left in the user's attribute, is in it.
                        # (The row the line end scrolls in is the BIOS's
                        # fill: DOSBox's is 07h, an IBM BIOS's the cursor's.)
                        assert_disk_error_end(self, end, NO_LINE)
                        self.assertEqual(end.attrs[23], [attribute] * 80)
                        self.assertEqual(end.attrs[0][0], 0x06)  # the frame, brown
                        self.assertEqual(s.errorlevel, 1)


class UserModes(unittest.TestCase):
    def test_quit_gives_back_the_mode_the_user_had(self):
        # A run of its own for each mode: the WebAssembly DOSBox-X has been
        # seen to crash after four or more of these mode changes in one run.
        for what, setmode, mode in USER_MODES:
            with self.subTest(what), DosRun() as run:
                s = user_session(run, setmode, keys=["q"])
                run.add_tool("setmode.asm", "SETMODE.COM")
                run.start()
                start = s.screens[0]
                self.assertEqual(video(start), (3, 80, 25, 0))
                assert_screen(self, start, START_TEXT, START_COLOURS)
                self.assertEqual(video(s.end), mode)
                self.assertTrue(s.end.cursor_shown)
                self.assertFalse(s.end.speaker_on)
                self.assertEqual(s.errorlevel, 0)

    def test_a_save_writes_the_confirmation_in_the_users_mode_and_disk_error_keeps_80x25(self):
        with DosRun() as run:
            fifty = user_session(run, "03 02 12 00 07", keys=["S"])
            forty = user_session(run, "01 00 00 00 07", keys=["S"])
            page = user_session(run, "03 00 00 01 07", keys=["S"])
            error = user_session(run, "03 02 12 00 07", keys=["q"])
            error.write_file("QXS.BAT", b"")
            run.add_tool("setmode.asm", "SETMODE.COM")
            run.start()

            self.assertEqual(video(fifty.end), (3, 80, 50, 0))
            self.assertEqual(fifty.end.text(), [CONFIRMATION.ljust(80)] + [" " * 80] * 24)
            self.assertEqual(attribute_counts(fifty.end), {0x07: 2000})
            self.assertEqual(fifty.end.cursor, (2, 1))
            self.assertEqual(fifty.read_file("QXS.BAT"), b"qx-terr \r\n")

            # In 40 columns the line goes on in the second row: the buffer
            # holds the same characters one after the other.
            self.assertEqual(video(forty.end), (1, 40, 25, 0))
            cells = "".join(forty.end.text())
            self.assertEqual(cells[:len(CONFIRMATION)], CONFIRMATION)
            self.assertEqual(cells[len(CONFIRMATION):].strip(), "")
            self.assertEqual(forty.end.cursor, (3, 1))
            self.assertEqual(forty.errorlevel, 0)

            # On page 1 the confirmation is on that page, not on page 0.
            self.assertEqual(video(page.end), (3, 80, 25, 1))
            self.assertNotIn("Saved", "".join(page.end.text()))
            self.assertEqual(page.errorlevel, 0)

            self.assertEqual(video(error.end), (3, 80, 25, 0))
            assert_disk_error_end(self, error.end, NO_LINE)
            self.assertEqual(error.errorlevel, 1)


if __name__ == "__main__":
    unittest.main()
