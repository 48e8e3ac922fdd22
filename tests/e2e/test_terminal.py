import os
import signal
import subprocess
import time
import unittest

from pty_session import MODES, PtyRun
from screen_checks import (START_COLOURS, START_TEXT, assert_no_command_acted, assert_screen,
                           no_command_keys)
from tmux_session import BINARY, Session


def stty_wrapped(extra=""):
    """A command that records the terminal settings around one run."""
    return (f"stty -g > .before; {BINARY} {extra}; status=$?; stty -g > .after; "
            f"exit $status")


class Keys(unittest.TestCase):
    def test_cursor_and_function_keys_do_nothing_at_the_command_wait(self):
        with Session() as s:
            s.wait_ready()
            for key in no_command_keys("t"):
                s.send(key)
            s.send_bytes(b"\x1bOQ\x1b[[A\x1b[1;5D\x1b[24~")
            s.send_literal("é")
            assert_no_command_acted(self, s)

    def test_backspace_key_erases_in_the_name_field(self):
        with Session() as s:
            s.wait_ready()
            s.send("1", "a", "b")
            s.wait_for_text(5, "AB██████")
            self.assertEqual(s.cursor(), (5, 49))
            s.send("BSpace")
            s.wait_for_text(5, "A███████")
            self.assertEqual(s.cursor(), (5, 48))
            s.send("C-h", "Enter")  # Ctrl-H is Backspace too: the field is empty again
            s.wait_for_text(5, "████████")
            s.send("z", "Enter")
            s.wait_for_text(5, "Z  ")
            s.send("q")
            self.assertEqual(s.wait_for_exit(), 0)


class TerminalSettings(unittest.TestCase):
    def run_and_compare(self, finish):
        with Session(command=stty_wrapped()) as s:
            s.wait_ready()
            status = finish(s)
            self.assertEqual(s.wait_for_exit(), status)
            with open(s.path(".before")) as b, open(s.path(".after")) as a:
                self.assertEqual(a.read(), b.read())
            return s

    def test_quit_restores_the_terminal_exactly(self):
        def quit_(s):
            s.send("q")
            return 0
        self.run_and_compare(quit_)

    def test_sigterm_restores_the_terminal_exactly(self):
        def term(s):
            os.kill(s.program_pid(), signal.SIGTERM)
            return 128 + signal.SIGTERM
        self.run_and_compare(term)


class Sizes(unittest.TestCase):
    def test_larger_terminal_shows_the_screen_at_the_top_left(self):
        with Session(width=100, height=30) as s:
            s.wait_ready()
            text = s.text()
            for r in range(24):
                self.assertEqual(text[r].ljust(100), START_TEXT[r] + " " * 20, f"row {r + 1}")
            for r in range(24, 30):
                self.assertEqual(text[r].strip(), "")
            s.send("q")
            self.assertEqual(s.wait_for_exit(), 0)

    def test_classic_80x24_terminal_shows_rows_1_to_24(self):
        with Session(width=80, height=24) as s:
            s.wait_ready()
            assert_screen(self, s, START_TEXT, START_COLOURS)
            s.send("q")
            self.assertEqual(s.wait_for_exit(), 0)

    def test_small_terminal_is_refused(self):
        with Session(width=70, height=20, command=stty_wrapped("2> .err")) as s:
            self.assertEqual(s.wait_for_exit(), 2)
            with open(s.path(".err")) as f:
                message = f.read()
            self.assertIn("80 columns and 24 rows", message)
            self.assertEqual(message.count("\n"), 1)
            with open(s.path(".before")) as b, open(s.path(".after")) as a:
                self.assertEqual(a.read(), b.read())
            self.assertTrue(all(line.strip() == "" for line in s.text()))

    def test_no_terminal_and_dumb_terminals_are_refused(self):
        env = dict(os.environ, TERM="xterm")
        r = subprocess.run([BINARY], stdin=subprocess.DEVNULL, capture_output=True, env=env)
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stdout, b"")
        self.assertIn(b"terminal", r.stderr)
        with Session(env={"TERM": "dumb"}, command=stty_wrapped("2> .err")) as s:
            self.assertEqual(s.wait_for_exit(), 2)
            with open(s.path(".err")) as f:
                self.assertIn("TERM", f.read())
            with open(s.path(".before")) as b, open(s.path(".after")) as a:
                self.assertEqual(a.read(), b.read())
            self.assertTrue(all(line.strip() == "" for line in s.text()))


class Locales(unittest.TestCase):
    def test_c_locale_draws_the_frame_in_ascii(self):
        with Session(env={"LANG": "C", "LC_ALL": "C"}) as s:
            s.wait_ready()
            text = s.text()
            self.assertEqual(text[0], "+" + "=" * 78 + "+")
            self.assertEqual(text[2], "+" + "-" * 78 + "+")
            self.assertEqual(text[3], "|" + " " * 78 + "|")
            self.assertEqual(text[23], "+" + "=" * 78 + "+")
            s.send("1")
            s.wait_for_text(5, "########")
            s.send("Escape")
            s.wait_for_text(5, "QXS ")
            s.send("q")
            self.assertEqual(s.wait_for_exit(), 0)


class Repaint(unittest.TestCase):
    def test_resize_repaints_the_whole_screen(self):
        with Session(width=100, height=30) as s:
            s.wait_ready()
            s.tmux("resize-window", "-x", "80", "-y", "25")
            s.tmux("resize-window", "-x", "120", "-y", "40")
            s.send("2")
            s.wait_for_text(6, "C:\\QX-TERR")
            text = s.text()
            self.assertEqual(text[0].rstrip(), START_TEXT[0])
            self.assertEqual(text[23].rstrip(), START_TEXT[23])
            self.assertEqual(text[1].rstrip(), START_TEXT[1])
            s.send("q")
            self.assertEqual(s.wait_for_exit(), 0)

    def test_the_cursor_is_hidden_again_after_resizes_as_the_name_field_ends(self):
        # Resizes (a window dragged) while Esc waits out the wait for a
        # sequence: one of them comes as the Esc is taken, and the command
        # wait must still hide the cursor that the name field showed.
        hide, show = MODES["cursor"]
        with PtyRun() as run:
            run.wait_ready()
            run.send(b"1a")
            run.wait_for_output(show)
            start = len(run.output)
            run.send(b"\x1b")
            storm_end = time.monotonic() + 0.15
            while time.monotonic() < storm_end:
                os.kill(run.proc.pid, signal.SIGWINCH)
                run._read(0)
            deadline = time.monotonic() + 5.0
            while b"SELECT ONE" not in run.output[start:] and time.monotonic() < deadline:
                run._read(0.05)
            time.sleep(0.2)
            while run._read(0.05):
                pass
            after = bytes(run.output[start:])
            self.assertIn(b"SELECT ONE", after)
            self.assertGreater(after.rfind(hide), after.rfind(show))
            run.send(b"q")
            self.assertEqual(run.wait_for_end(), 0)

    def test_suspend_and_resume_restore_then_repaint(self):
        with Session(command="bash --norc --noprofile -i") as s:
            s.wait_for(lambda x: "#" in "".join(x.text()) or "$" in "".join(x.text()),
                       what="shell prompt")
            s.send_literal(f"cd {s.dir}; stty -g > .before")
            s.send("Enter")
            s.send_literal(BINARY)
            s.send("Enter")
            s.wait_ready()
            s.send("C-z")
            s.wait_for(lambda x: any("Stopped" in line for line in x.text()), what="stop")
            # The shell's lines come below the frame, not over it.
            text = s.text()
            stopped = next(i for i, line in enumerate(text) if "Stopped" in line)
            self.assertIn(START_TEXT[23], text[:stopped])
            # While stopped, the shell's user has the terminal as it was found.
            self.assertEqual(s.modes(), {"cursor shown": True, "line wrap": True})
            s.send_literal("stty -g > .during; fg")
            s.send("Enter")
            s.wait_for(lambda x: x.text()[0].startswith("╔") and "SELECT ONE" in x.text()[21],
                       what="repaint")
            assert_screen(self, s, START_TEXT, START_COLOURS)
            s.send("7")
            s.wait_for_text(11, "ON")
            s.send("q")
            # Keys typed before the program has given the terminal back
            # are not the shell's: wait for its prompt first.
            s.wait_for(lambda x: x.text()[0].strip() and not x.text()[0].startswith("╔"),
                       what="prompt")
            s.send_literal("echo status=$?")
            s.send("Enter")
            s.wait_for(lambda x: any("status=0" in line for line in x.text()), what="end")
            with open(s.path(".before")) as b, open(s.path(".during")) as d:
                self.assertEqual(d.read(), b.read())


if __name__ == "__main__":
    unittest.main()
