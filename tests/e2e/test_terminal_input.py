import os
import unittest

from pty_session import PtyRun
from screen_checks import assert_no_command_acted
from tmux_session import Session


def paste(s, text):
    """Pastes as a terminal does, marked as a paste since the program asks so."""
    s.tmux("set-buffer", "--", text)
    s.tmux("paste-buffer", "-p")


class NothingTheTerminalSendsIsACommand(unittest.TestCase):
    def test_a_paste_at_the_command_wait_does_nothing(self):
        with Session() as s:
            s.wait_ready()
            paste(s, "ls -la")  # s would save, l nothing, a nothing
            paste(s, "S1h\rq")
            assert_no_command_acted(self, s)

    def test_mouse_reports_and_terminal_answers_do_nothing(self):
        # Straight to the program on a pty: tmux would take them itself.
        with PtyRun() as run:
            run.wait_ready()
            run.send(b"\x1b[M !S"  # an X10 mouse report ending in S
                     b"\x1b]11;rgb:0000/0000/0000\x07"  # a colour report
                     b"\x1bP1$r0m\x1b\\"  # a DCS answer
                     b"\x1b_1\x1b\\")  # an APC string
            run.send(b"q")
            self.assertEqual(run.wait_for_end(), 0)
            self.assertEqual(os.listdir(run.dir), [])

    def test_a_paste_on_a_help_page_is_one_key(self):
        with Session() as s:
            s.wait_ready()
            s.send("H")
            s.wait_for_text(4, "HELP SCREEN #1")
            paste(s, "hh\x1b")
            s.send("h")
            s.wait_for_text(4, "HELP SCREEN #2")
            s.send("Escape")
            s.wait_ready()
            s.send("q")
            self.assertEqual(s.wait_for_exit(), 0)

    def test_a_paste_in_the_name_field_is_typed_character_by_character(self):
        with Session() as s:
            s.wait_ready()
            s.send("1")
            s.wait_for_text(5, "████████")
            paste(s, "ab-c!9\rxyzw")  # ! and Enter do not fit; w finds the field full
            s.wait_for_text(5, "AB-C9XYZ")
            self.assertIsNone(s.dead_status())
            s.send("Enter", "s")  # the name is taken: the save writes its file
            self.assertEqual(s.wait_for_exit(), 0)
            self.assertEqual(os.listdir(s.dir), ["AB-C9XYZ.BAT"])


if __name__ == "__main__":
    unittest.main()
