import os
import unittest

from pty_session import MODES, PtyRun


class EveryEndLeavesTheModes(unittest.TestCase):
    """Quit, a save and DISK ERROR give the terminal back as it was: its
    settings, and every mode the program set (cursor hidden, autowrap off,
    bracketed paste on) set back."""

    ENDS = {
        "quit": (b"q", 0, None),
        "save": (b"2s", 0, b"qx-terr 2\r\n"),
        # A folder made where the launcher file should be: the save fails.
        "disk error": (b"s", 1, None),
    }

    def test_each_end_restores_settings_and_modes(self):
        for end, (keys, status, saved) in self.ENDS.items():
            with self.subTest(end=end), PtyRun() as run:
                run.wait_ready()
                if end == "disk error":
                    os.mkdir(os.path.join(run.dir, "QXS.BAT"))
                run.send(keys)
                self.assertEqual(run.wait_for_end(), status)
                self.assertEqual(run.settings(), run.settings_before)
                for mode, (on, _) in MODES.items():
                    self.assertIn(on, run.output, f"{mode} was never set")
                self.assertEqual(run.modes_left_set(), [])
                if saved is not None:
                    with open(os.path.join(run.dir, "QXS.BAT"), "rb") as f:
                        self.assertEqual(f.read(), saved)


if __name__ == "__main__":
    unittest.main()
