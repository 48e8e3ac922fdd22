"""CONFIGQX.EXE in DOSBox: the name field and the help pages, against the
expected screens of the Unix build."""

import unittest

from dosbox_run import DosRun, assert_saved_screen
from screen_checks import (EMPTY_NAME_FIELD, FILES_FOLDER, HELP_COLOURS, HELP_TEXTS,
                           START_COLOURS, START_TEXT, assert_screen, with_value)


def name_field(screen):
    """Row 5, columns 47 to 54, and the cursor."""
    return screen.text()[4][46:54], screen.cursor


class NameEntry(unittest.TestCase):
    def test_name_entry_ending_in_a_save_under_the_new_name(self):
        with DosRun() as run:
            s = run.session(keys=["6", "1", "q", "x", "-", "2", "Enter", "S"])
            run.start()
            screens = s.screens
            self.assertEqual(name_field(screens[2]), (EMPTY_NAME_FIELD, (5, 47)))
            self.assertTrue(screens[2].cursor_shown)
            # The field is brown (6); the rest of the main screen stays.
            self.assertEqual(screens[2].attrs[4][46:54], [0x06] * 8)
            self.assertEqual(screens[2].text()[5:], screens[1].text()[5:])
            self.assertEqual(name_field(screens[6]), ("QX-2" + EMPTY_NAME_FIELD[4:], (5, 51)))
            after = screens[7]
            self.assertEqual(after.text()[4][46:55], "QX-2     ")
            self.assertEqual(after.text()[9][46:49], "EGA")  # no file: options carried over
            self.assertFalse(after.cursor_shown)
            self.assertEqual(s.errorlevel, 0)
            self.assertEqual(s.read_file("QX-2.BAT"), b"qx-terr e\r\n")
            self.assertEqual(s.files(), ["QX-2.BAT"])
            assert_saved_screen(self, s.end, "QX-2.BAT")

    def test_backspace_erases_and_refused_keys_change_nothing(self):
        # The tone of a refused key is the PC speaker, which DOSBox runs
        # without sound here: the host tests of the DOS console hear it; here
        # the speaker's gate (port 61h) is seen switched off again.
        with DosRun() as run:
            s = run.session(keys=["1", "a", "b", "BSpace", "C-h", "BSpace", "Enter", "!", "Up",
                                  "F1", "z", "Enter", "q"])
            run.start()
            screens = s.screens
            self.assertEqual(name_field(screens[3]), ("AB" + EMPTY_NAME_FIELD[2:], (5, 49)))
            self.assertEqual(name_field(screens[4]), ("A" + EMPTY_NAME_FIELD[1:], (5, 48)))
            # Ctrl-H is Backspace too; on the empty field Backspace and Enter
            # change nothing, and neither do "!", Up and F1.
            for n in range(5, 11):
                self.assertEqual(name_field(screens[n]), (EMPTY_NAME_FIELD, (5, 47)), n)
                self.assertEqual(screens[n].text(), screens[5].text())
            # Each of those keys sounded the tone; the speaker is off again.
            self.assertEqual([screen.speaker_on for screen in screens + [s.end]],
                             [False] * (len(screens) + 1))
            self.assertEqual(name_field(screens[11]), ("Z" + EMPTY_NAME_FIELD[1:], (5, 48)))
            self.assertEqual(screens[12].text()[4][46:55], "Z        ")
            self.assertEqual(s.errorlevel, 0)
            self.assertEqual(s.files(), [])

    def test_name_entry_reads_that_file_and_esc_keeps_the_name(self):
        with DosRun() as run:
            s = run.session(keys=["1", "a", "b", "-", "1", "Enter", "1", "z", "z", "Escape",
                                  "6", "s"])
            s.write_file("AB-1.BAT", b"qx-terr b9\r\n")
            run.start()
            screens = s.screens
            taken = screens[6]
            self.assertEqual(taken.text()[4][46:55], "AB-1     ")
            self.assertEqual(taken.text()[5][46:79], "B:".ljust(33))
            self.assertEqual(taken.text()[8][46:79], "9 pin Epson".ljust(33))
            # Esc in a field holding ZZ: the name stays AB-1.
            self.assertEqual(name_field(screens[9]), ("ZZ" + EMPTY_NAME_FIELD[2:], (5, 49)))
            self.assertEqual(screens[10].text(), taken.text())
            self.assertEqual(s.errorlevel, 0)
            self.assertEqual(s.read_file("AB-1.BAT"), b"qx-terr b9e\r\n")
            self.assertEqual(s.files(), ["AB-1.BAT"])

    def test_a_full_field_takes_no_more_and_refuses_what_is_no_name(self):
        # "!" is no name's character, and "w" finds the field full.
        keys = ["1"] + list("ab-c!9xyzw") + ["Enter", "s"]
        with DosRun() as run:
            s = run.session(keys=keys)
            run.start()
            self.assertEqual(name_field(s.screens[-2]), ("AB-C9XYZ", (5, 55)))
            self.assertEqual(s.errorlevel, 0)
            self.assertEqual(s.files(), ["AB-C9XYZ.BAT"])


class Help(unittest.TestCase):
    def test_walk_through_the_three_pages_and_back(self):
        keys = ["2", "H", "h", "Up", "NPage", "q", "S", "Enter", "1", "H", "H", "h", "Escape", "q"]
        with DosRun() as run:
            s = run.session(keys=keys)
            run.start()
            screens = s.screens
            # The page before each key from the second H on.
            pages = [1, 2, 2, 2, 2, 2, 2, 2, 3, 1, 2]
            for n, page in enumerate(pages):
                with self.subTest(before=keys[n + 2], page=page):
                    assert_screen(self, screens[n + 2], HELP_TEXTS[page - 1],
                                  HELP_COLOURS[page - 1])
            texts, colours = START_TEXT, START_COLOURS
            for row in (6, 7, 8):
                texts, colours = with_value(texts, colours, row, FILES_FOLDER)
            assert_screen(self, screens[-1], texts, colours)
            self.assertEqual(s.errorlevel, 0)
            self.assertEqual(s.files(), [])


if __name__ == "__main__":
    unittest.main()
