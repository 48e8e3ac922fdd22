"""CONFIGQX.EXE in DOSBox: the launcher file read at start, the save read back
on the host byte for byte, DISK ERROR and the ERRORLEVELs, keys typed ahead,
and the saved batch file run at the DOS prompt."""

import os
import unittest

from dosbox_run import DosRun, assert_disk_error_end, assert_saved_screen
from screen_checks import FILES_FOLDER, START_TEXT


class LauncherFiles(unittest.TestCase):
    def test_file_present_at_start_save_and_errorlevel(self):
        with DosRun() as run:
            s = run.session(keys=["5", "2", "S"], folder="QX-TERR")
            s.write_file("QXS.BAT", b"qx-terr 2ze\r\nREM more\r\n")
            run.start()
            text = s.screens[0].text()
            self.assertEqual(text[5][46:79], FILES_FOLDER.ljust(33))
            self.assertEqual(text[9][46:79], "EGA".ljust(33))
            self.assertEqual(text[12][46:79], "ON".ljust(33))
            self.assertEqual(s.errorlevel, 0)
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr a9ez\r\n")
            assert_saved_screen(self, s.end, "QXS.BAT")
            self.assertEqual(s.files(), ["QXS.BAT"])
            self.assertEqual(os.listdir(s.drive_dir), ["QX-TERR"])

    def test_saves_on_a_fat_floppy_replace_or_make_the_file_and_leave_the_fat_clean(self):
        # A file replaced, and one made; each in a run of its own (see use_floppy).
        runs = [(["9", "S"], {"QXS.BAT": b"qx-terr b\r\nREM more\r\n"}, "QXS.BAT",
                 b"qx-terr bz\r\n"),
                (["1", "a", "b", "Enter", "6", "S"], {}, "AB.BAT", b"qx-terr e\r\n")]
        for keys, files, name, line in runs:
            with self.subTest(name=name), DosRun() as run:
                s = run.session(keys=keys)
                s.use_floppy(dict(files, **{"QX-TERR.EXE": b"MZ" + bytes(3000)}))
                run.start()
                self.assertEqual(s.errorlevel, 0)
                self.assertEqual(s.floppy_read(name), line)
                self.assertEqual(s.files(), sorted([name, "QX-TERR.EXE"]))
                self.assertEqual(s.floppy_checked(), "")
                assert_saved_screen(self, s.end, name)

    # A full disk is left to the host tests of the DOS file calls: DOSBox
    # 0.74's FAT image driver reports a write on a full disk as complete,
    # gives the file no cluster and puts the bytes over the root folder.
    def test_disk_errors_end_with_errorlevel_1_and_leave_the_files(self):
        with DosRun() as run:
            folder = run.session()
            os.mkdir(folder.path("QXS.BAT"))
            empty = run.session()
            empty.write_file("QXS.BAT", b"")
            read_only = run.session(keys=["9", "s"])
            read_only.use_floppy({"QXS.BAT": b"qx-terr b\r\n"}, read_only=["QXS.BAT"])
            # A drive that takes no writes at all, with and without the file.
            locked = run.session(keys=["9", "s"])
            locked.write_file("QXS.BAT", b"qx-terr b\r\n")
            locked.use_cdrom()
            locked_new = run.session(keys=["s"])
            locked_new.use_cdrom()
            # Names DOS (here DOSBox) takes for devices: nothing may be read
            # from them or written to them.
            devices = {name: run.session(keys=["1", *name, "Enter"])
                       for name in ("LPT1", "PRN", "NUL", "CON")}
            run.start()

            for s in [folder, empty, read_only, locked, locked_new, *devices.values()]:
                with self.subTest(session=s.number):
                    self.assertEqual(s.errorlevel, 1)
                    self.assertEqual(s.vectors_left_changed, [])
            assert_disk_error_end(self, empty.end, "configqx: cannot read QXS.BAT: No line to read")
            self.assertEqual(empty.read_file("QXS.BAT"), b"")
            self.assertEqual(folder.files(), ["QXS.BAT"])
            self.assertTrue(os.path.isdir(folder.path("QXS.BAT")))
            self.assertEqual(read_only.floppy_read("QXS.BAT"), b"qx-terr b\r\n")
            self.assertEqual(read_only.files(), ["QXS.BAT"])
            # The main screen stays under the message (one row up: see
            # assert_disk_error_end).
            self.assertEqual(read_only.end.text()[13], START_TEXT[14])
            self.assertEqual(locked.read_file("QXS.BAT"), b"qx-terr b\r\n")
            causes = [(folder, "read QXS.BAT"), (read_only, "write QXS.BAT"),
                      (locked, "write QXS.BAT"), (locked_new, "write QXS.BAT")]
            causes += [(s, f"read {name}.BAT") for name, s in devices.items()]
            for s, what in causes:
                with self.subTest(session=s.number, what=what):
                    # DOS's own words for the cause, after the file's name.
                    cause = s.end.text()[23].rstrip()
                    prefix = f"configqx: cannot {what}: "
                    self.assertTrue(cause.startswith(prefix) and len(cause) > len(prefix), cause)
                    assert_disk_error_end(self, s.end, cause)
                    made = [] if s in [locked_new, *devices.values()] else ["QXS.BAT"]
                    self.assertEqual(s.files(), made)

    def test_keys_typed_ahead_are_read_in_order(self):
        with DosRun() as run:
            s = run.session(ahead=["2", "2", "6"], keys=["S"])
            # Into the name field too, which polls for its keys.
            named = run.session(ahead=["1", "a", "b", "BSpace", "c", "Enter", "7", "S"])
            run.start()
            self.assertEqual(named.errorlevel, 0)
            self.assertEqual(named.files(), ["AC.BAT"])
            self.assertEqual(named.read_file("AC.BAT"), b"qx-terr d\r\n")
            screens = s.screens
            self.assertEqual(len(screens), 4)
            self.assertEqual(screens[0].text()[:24], START_TEXT)
            self.assertEqual(screens[3].text()[5][46:48], "A:")
            self.assertEqual(screens[3].text()[9][46:49], "EGA")
            self.assertEqual(s.errorlevel, 0)
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr ae\r\n")

    def test_saved_file_typed_at_the_prompt_starts_qx_terr_with_the_switches(self):
        # As users have it: the program and QX-TERR in a folder of their own.
        with DosRun() as run:
            s = run.session(keys=["2", "2", "6", "9", "5", "S"], folder="QX-TERR")
            run.add_tool("qxterr.asm", "QX-TERR.EXE", s.dir)
            run.then_type_at_prompt(s, "QXS")
            run.start()
            self.assertEqual(s.errorlevel, 0)
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr a9ez\r\n")
            # The command tail: its length, the blank, the switches, CR.
            self.assertEqual(s.read_file("TAIL.BIN"), b"\x05 a9ez\r")
            self.assertEqual(os.listdir(s.drive_dir), ["QX-TERR"])


if __name__ == "__main__":
    unittest.main()
