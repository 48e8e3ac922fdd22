"""CONFIGQX.EXE on the machines its users have: each processor from the 8086
on (the real instructions of the start code, run by DOSBox-X), each DOS
version from 2.11 to 8.00, a write-protected floppy, and Ctrl-C and
Ctrl-Break typed on the keyboard. A processor, a disk or a keyboard the
machine cannot give skips its case, saying so."""

import unittest

from dosbox_run import DosRun, assert_disk_error_end, assert_quit_screen, skip_unless_machine_gives
from screen_checks import START_COLOURS, START_TEXT, assert_screen, with_value

OLD_PROCESSOR = "CONFIGQX needs an 80386 or later"
OLD_DOS = "configqx: needs DOS 3.3 or later"
OLD_LINE = b"qx-terr b\r\n"

# The 80186 sets flags bits 12-15 as the 8086 does; the 286 keeps 12-14
# clear in real mode. The prefetch forms run the queue as the chips did.
OLD_PROCESSORS = ["8086", "8086_prefetch", "80186", "80186_prefetch", "286", "286_prefetch"]
NEW_PROCESSORS = ["386", "486", "pentium"]

OLD_VERSIONS = [(2, 11), (3, 0), (3, 20), (3, 29)]
NEW_VERSIONS = [(3, 30), (3, 31), (4, 0), (4, 1), (5, 0), (6, 0), (6, 20), (6, 22), (7, 0),
                (7, 10), (8, 0)]


def assert_refused(test, session, text):
    """Ended with ERRORLEVEL 2 before a key was asked for, the one line on
    the screen, the cursor below it and the session's file as it was."""
    test.assertEqual(session.errorlevel, 2)
    test.assertEqual(session.screens, [])
    test.assertEqual(session.end.text(), [text.ljust(80)] + [" " * 80] * 24)
    test.assertEqual(session.end.cursor, (2, 1))
    test.assertEqual(session.read_file("QXS.BAT"), OLD_LINE)
    test.assertEqual(session.files(), ["QXS.BAT"])


def assert_runs(test, session):
    """The start screen with the file's line read (B: for the three folders),
    then Quit: ERRORLEVEL 0, nothing written."""
    texts, colours = START_TEXT, START_COLOURS
    for row in (6, 7, 8):
        texts, colours = with_value(texts, colours, row, "B:")
    assert_screen(test, session.screens[0], texts, colours)
    test.assertEqual(session.errorlevel, 0)
    assert_quit_screen(test, session.end)
    test.assertEqual(session.read_file("QXS.BAT"), OLD_LINE)
    test.assertEqual(session.vectors_left_changed, [])


class Processors(unittest.TestCase):
    def test_a_processor_older_than_the_80386_is_refused_with_errorlevel_2(self):
        for cpu in OLD_PROCESSORS:
            skip_unless_machine_gives(cpu=cpu)
        for cpu in OLD_PROCESSORS:
            with self.subTest(cpu=cpu), DosRun(cpu=cpu) as run:
                s = run.session(keys=["q"])
                s.write_file("QXS.BAT", OLD_LINE)
                run.start()
                assert_refused(self, s, OLD_PROCESSOR)

    def test_the_80386_and_later_run_the_program(self):
        for cpu in NEW_PROCESSORS:
            with self.subTest(cpu=cpu), DosRun(cpu=cpu) as run:
                s = run.session(keys=["q"])
                s.write_file("QXS.BAT", OLD_LINE)
                run.start()
                assert_runs(self, s)


class DosVersions(unittest.TestCase):
    def test_each_dos_before_3_30_is_refused_and_each_from_3_30_to_8_00_runs(self):
        with DosRun() as run:
            sessions = []
            for version in OLD_VERSIONS + NEW_VERSIONS:
                s = run.session(keys=["q"], dos_version=version)
                s.write_file("QXS.BAT", OLD_LINE)
                sessions.append((version, s))
            run.start()
            for version, s in sessions:
                with self.subTest(version="%d.%02d" % version):
                    if version in OLD_VERSIONS:
                        assert_refused(self, s, OLD_DOS)
                    else:
                        assert_runs(self, s)


class WriteProtectedFloppy(unittest.TestCase):
    def test_a_save_on_a_write_protected_floppy_is_disk_error_and_the_image_is_unchanged(self):
        skip_unless_machine_gives(feature="write_protect", what="a write-protected disk")
        # A new file under another name: DOS refuses to make it. The line
        # replaced: DOSBox-X opens the file for writing and drops the bytes
        # (a real drive fails the write with the same error 13h), which the
        # read back of the save finds.
        for keys, why in ((["1", "a", "b", "Enter", "S"], "Write protect error"),
                          (["9", "S"], "The drive did not keep what was written")):
            with self.subTest(keys=keys), DosRun() as run:
                s = run.session(keys=keys)
                s.use_floppy({"QXS.BAT": OLD_LINE}, write_protected=True)
                with open(s.image, "rb") as f:
                    before = f.read()
                run.start()
                self.assertEqual(s.errorlevel, 1)
                cause = s.end.text()[23].rstrip()
                self.assertTrue(cause.endswith(": " + why), cause)
                assert_disk_error_end(self, s.end, cause)
                with open(s.image, "rb") as f:
                    self.assertEqual(f.read(), before)


class BreakKeys(unittest.TestCase):
    def test_ctrl_c_and_ctrl_break_typed_leave_the_program_running_and_break_as_found(self):
        # Typed on the emulator's keyboard, so that its BIOS and DOS see them
        # as a user's: Ctrl-Break calls INT 1Bh, and DOS holds the break.
        # With BREAK off, as the program keeps it, DOS looks for a break only
        # in console calls, which the program makes none of: the break waits
        # until the program has ended, and with BREAK back on DOS then echoes
        # "^C" (as after any program's run).
        skip_unless_machine_gives(feature="keyboard", what="a key typed during the run")
        cases = [(["typed:C-c", "7", "typed:C-Break", "8", "q"], True, True),
                 (["typed:C-c", "7", "typed:C-Break", "8", "q"], False, False),
                 (["typed:C-c", "7", "8", "q"], True, False)]
        for keys, found_on, echo in cases:
            with self.subTest(keys=keys, break_found_on=found_on), DosRun() as run:
                s = run.session(keys=keys, break_on=found_on)
                s.write_file("QXS.BAT", OLD_LINE)
                run.start()
                screens = s.screens
                self.assertEqual(len(screens), len(keys))
                # A break key changes nothing; each option key after one acts.
                texts, colours = START_TEXT, START_COLOURS
                for row in (6, 7, 8):
                    texts, colours = with_value(texts, colours, row, "B:")
                for key, screen in zip(["(start)"] + keys, screens):
                    if key in ("7", "8"):
                        texts, colours = with_value(texts, colours, 4 + int(key), "ON")
                    assert_screen(self, screen, texts, colours)
                self.assertEqual([screen.break_on for screen in screens], [False] * len(keys))
                self.assertEqual(s.errorlevel, 0)
                self.assertEqual(s.end.break_on, found_on)
                self.assertEqual(s.vectors_left_changed, [])
                self.assertEqual(s.read_file("QXS.BAT"), OLD_LINE)
                if echo:
                    self.assertEqual(s.end.text(), ["^C".ljust(80)] + [" " * 80] * 24)
                    self.assertEqual(s.end.cursor, (2, 1))
                else:
                    assert_quit_screen(self, s.end)

if __name__ == "__main__":
    unittest.main()
