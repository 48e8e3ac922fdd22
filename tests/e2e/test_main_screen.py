import unittest

from screen_checks import START_COLOURS, START_TEXT, assert_screen, with_value
from tmux_session import Session


class MainScreen(unittest.TestCase):
    def test_start_screen_option_key_and_quit(self):
        with Session() as s:
            s.wait_ready()
            assert_screen(self, s, START_TEXT, START_COLOURS)
            # The cursor shows only where typing goes: not at the command wait.
            self.assertFalse(s.cursor_shown())
            s.send("2")
            s.wait_for_text(6, "C:\\QX-TERR\\FILES\\")
            texts, colours = START_TEXT, START_COLOURS
            for row in (6, 7, 8):
                texts, colours = with_value(texts, colours, row, "C:\\QX-TERR\\FILES\\")
            assert_screen(self, s, texts, colours)
            s.send("q")
            self.assertEqual(s.wait_for_exit(), 0)
            self.assertTrue(all(line.strip() == "" for line in s.text()))
            self.assertEqual(s.cursor(), (1, 1))
            self.assertTrue(s.cursor_shown())


if __name__ == "__main__":
    unittest.main()
