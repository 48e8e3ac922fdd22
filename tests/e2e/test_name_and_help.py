import os
import unittest

from screen_checks import (EMPTY_NAME_FIELD, FILES_FOLDER, SAVED, START_COLOURS, START_TEXT,
                           assert_screen, wait_for_help_page, with_value)
from pty_session import PtyRun
from tmux_session import Session


class NameEntry(unittest.TestCase):
    def test_name_entry_ending_in_a_save_under_the_new_name(self):
        with Session() as s:
            s.wait_ready()
            s.send("6", "1")
            s.wait_for_text(5, EMPTY_NAME_FIELD)
            self.assertEqual(s.cursor(), (5, 47))
            s.send("q", "x", "-", "2", "Enter")
            s.wait_for(lambda x: x.text()[4][46:55] == "QX-2     " and "SELECT" in x.text()[21],
                       what="new name")
            self.assertEqual(s.text()[9][46:49], "EGA")  # no file: options carried over
            s.send("S")
            self.assertEqual(s.wait_for_exit(), 0)
            self.assertEqual(s.read_file("QX-2.BAT"), b"qx-terr e\r\n")
            self.assertEqual(os.listdir(s.dir), ["QX-2.BAT"])
            self.assertEqual(s.text()[0].rstrip(), SAVED + "QX-2.BAT")

    def test_delete_in_a_typed_name_sounds_the_bell_and_capital_s_is_typed(self):
        # Delete's scan code is the letter S: the key must neither type nor
        # be typed as it, and the default name stays typeable.
        with PtyRun() as run:
            run.wait_ready()
            run.send(b"1")
            run.wait_for_output("████████".encode())
            run.send(b"qx")
            run.wait_until_read()
            before = len(run.output)
            run.send(b"\x1b[3~")
            run.wait_for_output(b"\a")
            run.send(b"S\r")  # a capital: the one Delete's scan code is
            run.wait_until_read()
            run.send(b"S")
            self.assertEqual(run.wait_for_end(), 0)
            self.assertEqual(bytes(run.output[before:]).count(b"\a"), 1)
            self.assertEqual(os.listdir(run.dir), ["QXS.BAT"])


class Help(unittest.TestCase):
    def test_walk_through_the_three_pages_and_back(self):
        with Session() as s:
            s.wait_ready()
            s.send("2", "H")
            wait_for_help_page(self, s, 1)
            s.send("h")
            wait_for_help_page(self, s, 2)
            s.send("Up", "NPage", "q", "S")  # ignored on a help page
            s.send("H")
            wait_for_help_page(self, s, 3)
            s.send("H")
            wait_for_help_page(self, s, 1)
            s.send("h")
            wait_for_help_page(self, s, 2)
            s.send("Escape")
            s.wait_ready()
            s.wait_for(lambda x: "HELP" not in x.text()[3], what="main screen")
            texts, colours = START_TEXT, START_COLOURS
            for row in (6, 7, 8):
                texts, colours = with_value(texts, colours, row, FILES_FOLDER)
            assert_screen(self, s, texts, colours)
            self.assertIsNone(s.dead_status())
            self.assertEqual(os.listdir(s.dir), [])
            s.send("q")
            self.assertEqual(s.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
