import os
import signal
import unittest

from tmux_session import BINARY, Session

# No core file beside the launcher files when the program dies of SIGQUIT.
WRAPPED = f"ulimit -c 0; stty -g > .before; {BINARY}; status=$?; stty -g > .after; exit $status"


class Signals(unittest.TestCase):
    """Each ending signal, in each place the program waits for a key."""

    PLACES = {
        "command wait": ((), "SELECT ONE", 22),
        "name field": (("1", "a"), "A███████", 5),
        "help": (("H", "S"), "HELP SCREEN #1", 4),
    }

    def test_ending_signals_restore_the_terminal_and_write_nothing(self):
        for place, (keys, marker, row) in self.PLACES.items():
            for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
                with self.subTest(place=place, signal=sig.name):
                    self.run_one(keys, marker, row, sig)

    def run_one(self, keys, marker, row, sig):
        s = Session(command=WRAPPED)
        s.write_file("QXS.BAT", b"qx-terr a\r\n")
        os.utime(s.path("QXS.BAT"), (1_000_000_000, 1_000_000_000))
        with s:
            s.wait_ready()
            if keys:
                s.send(*keys)
            s.wait_for_text(row, marker)
            os.kill(s.program_pid(), sig)
            self.assertEqual(s.wait_for_exit(), 128 + sig)
            self.assertEqual(sorted(os.listdir(s.dir)), [".after", ".before", "QXS.BAT"])
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr a\r\n")
            self.assertEqual(os.stat(s.path("QXS.BAT")).st_mtime, 1_000_000_000)
            with open(s.path(".before")) as b, open(s.path(".after")) as a:
                self.assertEqual(a.read(), b.read())

    def test_ctrl_c_and_ctrl_backslash_from_the_keyboard(self):
        for key, sig in (("C-c", signal.SIGINT), ("C-\\", signal.SIGQUIT)):
            with self.subTest(key=key), Session(command=WRAPPED) as s:
                s.wait_ready()
                s.send(key)
                self.assertEqual(s.wait_for_exit(), 128 + sig)
                with open(s.path(".before")) as b, open(s.path(".after")) as a:
                    self.assertEqual(a.read(), b.read())


if __name__ == "__main__":
    unittest.main()
