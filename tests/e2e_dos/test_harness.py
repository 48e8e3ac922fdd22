"""The DOS harness itself, on stand-in programs of our own: what the cases of
CONFIGQX.EXE rely on, KEYFEED's keys and screens, the ERRORLEVEL the batch
file records and the run at the DOS prompt, would otherwise fail unseen."""

import unittest

from dosbox_run import DosRun, SCAN_CODES, current_machine


def echoed(screen, rows):
    """The keys KEYECHO wrote into rows 1..rows: (character, scan code)."""
    found = []
    for r in range(rows):
        text = screen.text()[r]
        found.append((int(text[3:5], 16), int(text[1:3], 16)))
    return found


class Keyfeed(unittest.TestCase):
    def test_keys_typed_ahead_then_from_the_file_each_screen_before_its_key(self):
        with DosRun() as run:
            run.add_tool("keyecho.asm", "KEYECHO.COM")
            s = run.session(ahead=["z", "Up"], keys=["a", "F1", "Up", "o", "Up", "M-x", "q"],
                            program="D:\\KEYECHO.COM")
            run.start()
            # The grey Up gives E0h by AH=10h, 0 by the old AH=00h (after "o").
            expected = [(0x7A, 0x2C), (0xE0, 0x48), (0x61, 0x1E), (0, 0x3B), (0xE0, 0x48),
                        (0x6F, 0x18), (0, 0x48), (0, 0x2D), (0x71, 0x10)]
            self.assertEqual(echoed(s.end, 9), expected)
            screens = s.screens
            self.assertEqual(len(screens), 9)
            # Screen n shows the n keys read before it and nothing of the next.
            for n, screen in enumerate(screens):
                self.assertEqual(echoed(screen, n), expected[:n])
                self.assertEqual(screen.text()[n].strip(), "")
            # KEYECHO peeks (AH=11h) before each read: the screen is saved then.
            self.assertEqual({screen.function for screen in screens}, {0x11, 0x01})
            self.assertEqual(s.end.function, 0xFF)
            self.assertEqual(s.errorlevel, 0)
            self.assertFalse(s.ran_out_of_keys)
            self.assertEqual(s.vectors_left_changed, [])

    def test_colours_and_code_page_of_the_cells(self):
        with DosRun() as run:
            run.add_tool("keyecho.asm", "KEYECHO.COM")
            s = run.session(keys=["\\", "q"], program="D:\\KEYECHO.COM")
            run.start()
            cells = s.end.cells()
            # Character cells in 1Eh (yellow on blue), the hex digits in 07h.
            self.assertEqual(cells[0][0], ("\\", 93, 44))
            scan = "%02X" % SCAN_CODES["\\"]
            self.assertEqual(cells[0][1], (scan[0], 37, 40))
            self.assertEqual(s.end.mode, 3)
            self.assertEqual(s.end.page, 0)

    def test_video_mode_and_font_set_before_the_program(self):
        with DosRun() as run:
            run.add_tool("keyecho.asm", "KEYECHO.COM")
            modes = [(1, 0), (3, 0x12), (3, 0x11)]
            sessions = [run.session(keys=["q"], program="D:\\KEYECHO.COM", mode=m)
                        for m in modes]
            run.start()
            shapes = [(s.screens[0].mode, s.screens[0].columns, s.screens[0].rows)
                      for s in sessions]
            self.assertEqual(shapes, [(1, 40, 25), (3, 80, 50), (3, 80, 28)])

    def test_a_monochrome_screen_is_read_at_b000(self):
        with DosRun(machine="hercules") as run:
            run.add_tool("keyecho.asm", "KEYECHO.COM")
            s = run.session(keys=["q"], program="D:\\KEYECHO.COM")
            run.start()
            self.assertEqual(s.end.mode, 7)
            self.assertEqual(echoed(s.end, 1), [(0x71, 0x10)])

    def test_errorlevels_and_a_program_that_runs_out_of_keys(self):
        with DosRun() as run:
            run.add_tool("keyecho.asm", "KEYECHO.COM")
            ended = run.session(keys=["x", "e"], program="D:\\KEYECHO.COM")
            stuck = run.session(keys=["x"], program="D:\\KEYECHO.COM")
            after = run.session(keys=["q"], program="D:\\KEYECHO.COM")
            run.start()
            self.assertEqual(ended.errorlevel, 1)
            # Ended when it asked for a key that is not there; the run goes on.
            self.assertTrue(stuck.ran_out_of_keys)
            self.assertEqual(len(stuck.screens), 2)
            with self.assertRaisesRegex(AssertionError, "asked for a key after the last one"):
                stuck.errorlevel
            self.assertEqual(after.errorlevel, 0)

    def test_a_batch_file_typed_at_the_prompt_gives_qx_terr_its_switches(self):
        with DosRun() as run:
            run.add_tool("keyecho.asm", "KEYECHO.COM")
            s = run.session(keys=["q"], program="D:\\KEYECHO.COM")
            s.write_file("QXS.BAT", b"qx-terr b9e\r\n")
            run.add_tool("qxterr.asm", "QX-TERR.COM", s.dir)
            run.then_type_at_prompt(s, "QXS")
            run.start()
            self.assertEqual(s.read_file("TAIL.BIN"), b"\x04 b9e\r")


class EmulatorCrashes(unittest.TestCase):
    """DOSBox-X's WebAssembly core crashes now and then; when, cannot be
    chosen, so its driver plants the same failure (a RuntimeError out of
    the core's call) for these cases."""

    def setUp(self):
        if current_machine().name != "dosbox-x":
            self.skipTest(f"{current_machine().title} is no WebAssembly core")

    def run_with(self, crashes):
        run = DosRun()
        self.addCleanup(run.close)
        run.add_tool("keyecho.asm", "KEYECHO.COM")
        s = run.session(keys=["a", "q"], program="D:\\KEYECHO.COM")
        run.planted_crashes = crashes
        return run, s

    def test_a_crash_before_the_first_session_is_run_again_once(self):
        run, s = self.run_with(["before-start"])
        run.start()
        self.assertEqual(run.attempts, ["the emulator's crash before the first session began",
                                        "finished"])
        self.assertEqual(echoed(s.end, 1), [(0x61, 0x1E)])
        self.assertEqual(s.errorlevel, 0)

    def test_two_crashes_before_the_first_session_fail(self):
        run, _ = self.run_with(["before-start", "before-start"])
        with self.assertRaisesRegex(AssertionError, "failed twice before the first session"):
            run.start()
        self.assertEqual(len(run.attempts), 2)

    def test_a_crash_once_a_session_began_fails_at_once(self):
        run, _ = self.run_with(["after-start"])
        with self.assertRaisesRegex(AssertionError, "crashed while our program ran: a failure"):
            run.start()
        self.assertEqual(run.attempts, ["crashed after the first session began"])


if __name__ == "__main__":
    unittest.main()
