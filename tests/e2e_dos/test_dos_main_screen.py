"""CONFIGQX.EXE in DOSBox: the main screen, the option keys and Quit, against
the expected screens of the Unix build."""

import unittest

from dosbox_run import DosRun, assert_quit_screen
from screen_checks import (FILES_FOLDER, START_COLOURS, START_TEXT, assert_screen, no_command_keys,
                           with_value)

NO_COMMANDS = no_command_keys("d")

# Option keys in turn, and the value column after each: row and text.
OPTION_STEPS = [
    ("2", {6: FILES_FOLDER, 7: FILES_FOLDER, 8: FILES_FOLDER}),
    ("2", {6: "A:", 7: "A:", 8: "A:"}),
    ("2", {6: "B:", 7: "B:", 8: "B:"}),
    ("2", {6: "Current Subdirectory", 7: "Current Subdirectory", 8: "Current Subdirectory"}),
    ("3", {7: "C:\\LEVEL3\\", 8: "C:\\ACAD\\"}),
    ("2", {6: FILES_FOLDER}),
    ("4", {7: FILES_FOLDER, 8: FILES_FOLDER}),
    ("5", {9: "9 pin Epson"}),
    ("6", {10: "EGA"}),
    ("7", {11: "ON"}),
    ("8", {12: "ON"}),
    ("9", {13: "ON"}),
    ("5", {9: "24 pin Epson"}),
]


def assert_key_2_and_quit(test, s):
    """A session of the keys 2 and Q: the start screen, the data files in
    the program's folder after 2, and Quit. Gives the start screen."""
    start, after = s.screens
    assert_screen(test, start, START_TEXT, START_COLOURS)
    texts, colours = START_TEXT, START_COLOURS
    for row in (6, 7, 8):
        texts, colours = with_value(texts, colours, row, FILES_FOLDER)
    assert_screen(test, after, texts, colours)
    test.assertEqual(s.errorlevel, 0)
    assert_quit_screen(test, s.end)
    return start


class MainScreen(unittest.TestCase):
    def test_start_screen_option_key_and_quit(self):
        with DosRun() as run:
            s = run.session(keys=["2", "q"])
            run.start()
            start = assert_key_2_and_quit(self, s)
            self.assertEqual(start.text()[24], " " * 80)  # row 25 is never written
            # The cursor shows only where typing goes: not at the command wait.
            self.assertFalse(start.cursor_shown)
            self.assertEqual(s.files(), [])
            # Every interrupt vector as it was before the program started.
            self.assertEqual(s.vectors_left_changed, [])

    def test_keys_that_are_no_command_change_nothing(self):
        with DosRun() as run:
            s = run.session(keys=NO_COMMANDS + ["7", "q"])
            run.start()
            screens = s.screens
            self.assertEqual(len(screens), len(NO_COMMANDS) + 2)
            for key, screen in zip(["(start)"] + NO_COMMANDS, screens):
                with self.subTest(after=key):
                    assert_screen(self, screen, START_TEXT, START_COLOURS)
            texts, colours = with_value(START_TEXT, START_COLOURS, 11, "ON")
            assert_screen(self, screens[-1], texts, colours)
            self.assertEqual(s.errorlevel, 0)
            self.assertEqual(s.files(), [])

    def test_each_option_key_rewrites_the_value_column(self):
        with DosRun() as run:
            s = run.session(keys=[key for key, _ in OPTION_STEPS] + ["Q"])
            run.start()
            screens = s.screens[1:]
            texts, colours = START_TEXT, START_COLOURS
            for (key, values), screen in zip(OPTION_STEPS, screens):
                for row, value in values.items():
                    texts, colours = with_value(texts, colours, row, value)
                with self.subTest(key=key, values=values):
                    assert_screen(self, screen, texts, colours)
            self.assertEqual(s.errorlevel, 0)
            assert_quit_screen(self, s.end)
            self.assertEqual(s.files(), [])


class Keyboards(unittest.TestCase):
    def test_an_old_keyboard_bios_is_read_by_ah_00h_and_every_key_acts_alike(self):
        keys = NO_COMMANDS + ["1", "a", "Up", "b", "Enter", "7", "q"]
        with DosRun() as run:
            enhanced = run.session(keys=keys)
            old = run.session(keys=keys, old_keyboard=True)
            run.start()
            self.assertLessEqual({screen.function for screen in enhanced.screens}, {0x10, 0x11})
            self.assertLessEqual({screen.function for screen in old.screens}, {0x00, 0x01})
            self.assertEqual(len(old.screens), len(keys))
            for key, a, b in zip(["(start)"] + keys, enhanced.screens, old.screens):
                with self.subTest(after=key):
                    self.assertEqual((a.chars, a.attrs, a.cursor), (b.chars, b.attrs, b.cursor))
            self.assertEqual(old.screens[-1].text()[4][46:55], "AB       ")
            self.assertEqual((enhanced.errorlevel, old.errorlevel), (0, 0))


class BreakSetting(unittest.TestCase):
    def test_break_is_off_while_the_program_runs_and_as_found_after_each_end(self):
        # After Quit, a save and DISK ERROR; found on, and found off.
        ends = [(["q"], True, 0), (["2", "S"], True, 0), ([], True, 1), (["q"], False, 0)]
        with DosRun() as run:
            sessions = [run.session(keys=keys, break_on=on) for keys, on, _ in ends]
            sessions[2].write_file("QXS.BAT", b"")
            run.start()
            for (keys, on, level), s in zip(ends, sessions):
                with self.subTest(keys=keys, found_on=on):
                    self.assertEqual([screen.break_on for screen in s.screens], [False] * len(keys))
                    self.assertEqual(s.end.break_on, on)
                    self.assertEqual(s.errorlevel, level)
                    self.assertEqual(s.vectors_left_changed, [])


class DosVersions(unittest.TestCase):
    def test_a_dos_older_than_3_3_is_refused_with_errorlevel_2_and_3_3_is_used(self):
        with DosRun() as run:
            old = run.session(keys=["q"], dos_version=(3, 20))
            old.write_file("QXS.BAT", b"qx-terr b\r\n")
            new = run.session(keys=["q"], dos_version=(3, 30))
            run.start()
            self.assertEqual(old.errorlevel, 2)
            self.assertEqual(old.screens, [])  # not a key asked for
            self.assertEqual(old.end.text(), ["configqx: needs DOS 3.3 or later".ljust(80)]
                             + [" " * 80] * 24)
            self.assertEqual(old.end.cursor, (2, 1))
            self.assertEqual(old.read_file("QXS.BAT"), b"qx-terr b\r\n")
            assert_screen(self, new.screens[0], START_TEXT, START_COLOURS)
            self.assertEqual(new.errorlevel, 0)


class ScreenModes(unittest.TestCase):
    def test_a_screen_of_another_mode_is_set_to_80x25_colour_text(self):
        # 40 columns (modes 0 and 1), 50 and 28 rows (mode 3 with the 8x8 and
        # the 8x14 font), graphics (mode 13h).
        # Quit gives that mode back (test_dos_screen_modes has the rest).
        modes = [(0, 0), (1, 0), (3, 0x12), (3, 0x11), (0x13, 0)]
        ends = [(0, 40, 25), (1, 40, 25), (3, 80, 50), (3, 80, 28), (0x13, 40, 25)]
        with DosRun() as run:
            sessions = [run.session(keys=["q"], mode=m) for m in modes]
            run.start()
            for mode, end, s in zip(modes, ends, sessions):
                with self.subTest(mode=mode):
                    start = s.screens[0]
                    self.assertEqual((start.mode, start.columns, start.rows), (3, 80, 25))
                    assert_screen(self, start, START_TEXT, START_COLOURS)
                    self.assertEqual(s.errorlevel, 0)
                    self.assertEqual((s.end.mode, s.end.columns, s.end.rows), end)
                    self.assertTrue(s.end.cursor_shown)
                    self.assertFalse(s.end.speaker_on)


    def test_a_monochrome_adapter_shows_the_same_cells_in_mode_7(self):
        with DosRun(machine="hercules") as run:
            s = run.session(keys=["2", "q"])
            run.start()
            start = assert_key_2_and_quit(self, s)
            self.assertEqual(start.mode, 7)


if __name__ == "__main__":
    unittest.main()
