import os
import time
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

    def test_mode_1005_mouse_reports_and_8_bit_controls_do_nothing(self):
        with PtyRun() as run:
            run.wait_ready()
            run.send(b"\x1b[M \xc2\x80S"  # a mode 1005 report at column 96, row 51
                     b"\x1b[M\xc2\x80\xdf\xbf\xdf\xbf"  # a wheel far out, at 2015 by 2015
                     b"\x9b1;2c"  # an 8-bit CSI answer
                     b"\xc2\x9d" b"0;S\xc2\x9c"  # a UTF-8 OSC to a UTF-8 ST
                     b"\x90" b"1$r0mS\x9c"  # an 8-bit DCS to an 8-bit ST
                     b"\x9d" b"11;rgb:0/0/0\x07")  # an 8-bit OSC to BEL
            time.sleep(0.2)
            self.assertIsNone(run.proc.poll(), "a byte of a report saved")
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


# What a terminal or a multiplexer may send, longer than any key or over a
# slow link, as pieces with the pause before the next in seconds. `{}` is
# where a command letter stands inside the sequence.
LONG_AND_SLOW = {
    "clipboard string of 300 bytes": [(b"\x1b]52;c;" + b"cXNR" * 75 + b"{}\x07", 0)],
    "DCS string of 260 bytes": [(b"\x1bP" + b"1$r0" * 65 + b"{}\x1b\\", 0)],
    "CSI of 2000 digits": [(b"\x1b[" + b"1" * 2000 + b"{}", 0)],
    "title string over a slow link": [(b"\x1b]0;abc", 0.08), (b"{}\x07", 0)],
    "CSI over a slow link": [(b"\x1b[1;", 0.3), (b"5", 0.3), (b"{}", 0)],
    # The pause right after the Esc makes that the Esc key; the rest is
    # still the sequence it began.
    "string, pause after its Esc": [(b"\x1b", 0.1), (b"]0;{}\x07", 0)],
    "paste, pause after its Esc": [(b"\x1b", 0.1), (b"[200~{}ave 2\x1b[201~", 0)],
}


class LongAndSlowSequences(unittest.TestCase):
    """A sequence is one key however long and slow; nothing in it is a command."""

    def send_pieces(self, run, pieces, letter):
        for data, pause in pieces:
            run.send(data.replace(b"{}", letter))
            run.wait_until_read()
            time.sleep(pause)

    def test_a_save_inside_a_sequence_does_not_save(self):
        for name, pieces in LONG_AND_SLOW.items():
            with self.subTest(name), PtyRun() as run:
                run.wait_ready()
                self.send_pieces(run, pieces, b"S")
                run.send(b"q")
                self.assertEqual(run.wait_for_end(), 0)
                self.assertEqual(os.listdir(run.dir), [])

    def test_a_quit_inside_a_sequence_does_not_quit(self):
        for name, pieces in LONG_AND_SLOW.items():
            with self.subTest(name), PtyRun() as run:
                run.wait_ready()
                self.send_pieces(run, pieces, b"Q")
                run.send(b"S")  # saves only if the program still runs
                self.assertEqual(run.wait_for_end(), 0)
                self.assertEqual(os.listdir(run.dir), ["QXS.BAT"])

    def test_after_a_long_silence_an_unfinished_string_is_dropped_and_keys_are_keys(self):
        with PtyRun() as run:
            run.wait_ready()
            run.send(b"\x1b]52;c;" + b"cXNR" * 75)
            run.wait_until_read()
            time.sleep(2.5)  # longer than the silence that drops it
            run.send(b"S")
            self.assertEqual(run.wait_for_end(), 0)
            self.assertEqual(os.listdir(run.dir), ["QXS.BAT"])


if __name__ == "__main__":
    unittest.main()
