"""CONFIGQX.EXE saving on the drives DOS users have, where they fail: a full
floppy, a full root folder, a DOSBox folder mount on a full host disk, a
QXS.BA~ of the user's own, and both letter cases of the name on the host.
Each keeps the old line or the new one (read back through mtools or the
host), ends with the ERRORLEVEL that says which, and leaves every other file
as it was."""

import os
import subprocess
import unittest

from dosbox_run import (DosRun, assert_disk_error_end, assert_quit_screen, assert_saved_screen,
                        current_machine, mtools)

OLD = b"qx-terr b\r\n"
# The keys of a save of the line NEW over OLD (the Zenith toggle, then S).
SAVE_KEYS = ["9", "S"]
NEW = b"qx-terr bz\r\n"
PROGRAM_FILE = {"QX-TERR.EXE": b"MZ" + bytes(3000)}
# What DOS says of a full disk.
DISK_FULL = "Insufficient disk space"


def floppy_attributes(session):
    """Every name on the session's floppy, hidden ones too, with its
    attribute letters as mattrib gives them, sorted ("ASH", "HR")."""
    out = mtools("mattrib", "-i", session.image, "::*").decode("ascii")
    found = {}
    for line in out.splitlines():
        if "::/" in line:
            letters, name = line.split("::/")
            found[name.strip()] = "".join(sorted(letters.split()))
    return found


def floppy_contents(session):
    """Each name on the floppy with its bytes and attributes."""
    return {name: (session.floppy_read(name), letters)
            for name, letters in floppy_attributes(session).items()}


def cause_of(test, session, what):
    """The cause DOS gave on the line below the screen, after "cannot <what>"."""
    cause = session.end.text()[23].rstrip()
    prefix = f"configqx: cannot {what}: "
    test.assertTrue(cause.startswith(prefix), cause)
    assert_disk_error_end(test, session.end, cause)
    return cause[len(prefix):]


class FloppySaves(unittest.TestCase):
    def run_on_floppy(self, keys, files, fill, attributes=()):
        """One DOSBox run of one session on a floppy holding `files`, then
        `fill`ed ("disk", "root" or None); gives the session once it has ended,
        and the floppy's contents before the run."""
        run = DosRun()
        self.addCleanup(run.close)
        s = run.session(keys=keys)
        s.use_floppy(files)
        for name, letters in attributes:
            # Exactly these: the archive bit that mcopy set goes too.
            mtools("mattrib", "-i", s.image, "-a", *[f"+{c.lower()}" for c in letters],
                   "::" + name)
        if fill == "disk":
            s.fill_floppy(on_any_machine=True)
        elif fill == "root":
            s.fill_root(on_any_machine=True)
        before = floppy_contents(s)
        run.start()
        return s, before

    def assert_others_kept(self, s, before, name):
        now = floppy_contents(s)
        for other, held in before.items():
            if other != name:
                self.assertEqual(now.get(other), held, other)
        self.assertEqual(sorted(set(now) - {name}), sorted(set(before) - {name}))
        self.assertEqual(s.floppy_checked(), "")

    def test_a_full_floppy_takes_the_line_in_the_old_files_place(self):
        # No free cluster: the old file's own cluster takes the line, and
        # nothing is written over another file's place. It keeps its
        # hidden attribute and gets the archive bit.
        s, before = self.run_on_floppy(SAVE_KEYS, dict(PROGRAM_FILE, **{"QXS.BAT": OLD}), "disk",
                                       attributes=[("QXS.BAT", "H")])
        self.assertEqual(s.errorlevel, 0)
        assert_saved_screen(self, s.end, "QXS.BAT")
        self.assertEqual(s.floppy_read("QXS.BAT"), NEW)
        # Hidden still; the archive bit of a file written in place is DOS's
        # to set, which DOSBox's FAT images leave.
        self.assertIn("H", floppy_attributes(s)["QXS.BAT"])
        self.assertEqual(before["QXS.BAT"], (OLD, "H"))
        self.assert_others_kept(s, before, "QXS.BAT")

    def test_a_replaced_file_keeps_hidden_and_system_and_gets_the_archive_bit(self):
        s, before = self.run_on_floppy(SAVE_KEYS, dict(PROGRAM_FILE, **{"QXS.BAT": OLD}), None,
                                       attributes=[("QXS.BAT", "HS")])
        self.assertEqual(before["QXS.BAT"], (OLD, "SH"))
        self.assertEqual(s.errorlevel, 0)
        self.assertEqual(floppy_contents(s)["QXS.BAT"], (NEW, "ASH"))
        self.assert_others_kept(s, before, "QXS.BAT")

    def test_a_read_only_file_is_a_disk_error_and_stays_as_it_is(self):
        s, before = self.run_on_floppy(SAVE_KEYS, dict(PROGRAM_FILE, **{"QXS.BAT": OLD}), None,
                                       attributes=[("QXS.BAT", "R")])
        self.assertEqual(before["QXS.BAT"], (OLD, "R"))
        self.assertEqual(s.errorlevel, 1)
        self.assertEqual(cause_of(self, s, "write QXS.BAT"), "Read-only file")
        self.assertEqual(floppy_contents(s), before)
        self.assertEqual(s.floppy_checked(), "")

    def test_a_new_file_on_a_full_floppy_is_a_disk_error_in_dos_words(self):
        s, before = self.run_on_floppy(["1", "A", "B", "Enter", "S"], PROGRAM_FILE, "disk")
        self.assertEqual(s.errorlevel, 1)
        self.assertEqual(cause_of(self, s, "write AB.BAT"), DISK_FULL)
        self.assertNotIn("AB.BAT", floppy_attributes(s))
        self.assert_others_kept(s, before, "AB.BAT")

    def test_a_full_root_folder_takes_the_line_in_place_or_is_a_disk_error(self):
        # 224 entries, as a 1.44 MB floppy has: each taken by a file.
        s, before = self.run_on_floppy(SAVE_KEYS, dict(PROGRAM_FILE, **{"QXS.BAT": OLD}), "root")
        self.assertEqual(len(before) + 1, 224)  # and the volume label
        self.assertEqual(s.errorlevel, 0)
        assert_saved_screen(self, s.end, "QXS.BAT")
        self.assertEqual(s.floppy_read("QXS.BAT"), NEW)
        self.assert_others_kept(s, before, "QXS.BAT")

        s, before = self.run_on_floppy(["1", "A", "B", "Enter", "S"], PROGRAM_FILE, "root")
        self.assertEqual(s.errorlevel, 1)
        # DOSBox says "File not found": the program says what that means.
        self.assertEqual(cause_of(self, s, "write AB.BAT"), "Cannot make directory entry")
        self.assertNotIn("AB.BAT", floppy_attributes(s))
        self.assert_others_kept(s, before, "AB.BAT")



# What a DOS editor leaves of QXS.BAT: the user's own backup, which the
# program never renames, removes or writes.
USERS_BACKUP = b"qx-terr 2\r\nREM the user's\r\n"


class TheUsersFiles(unittest.TestCase):
    def test_a_users_qxs_ba_tilde_in_a_host_folder_is_never_touched(self):
        with DosRun() as run:
            alone_quit = run.session(keys=["Q"])
            alone_save = run.session(keys=SAVE_KEYS)
            beside = run.session(keys=SAVE_KEYS)
            beside.write_file("QXS.BAT", OLD)
            sessions = [alone_quit, alone_save, beside]
            for s in sessions:
                s.write_file("QXS.BA~", USERS_BACKUP)
            # Read-only (DOSBox gives a file without the write bit the
            # attribute) where a save runs beside it.
            for s in (alone_save, beside):
                os.chmod(s.path("QXS.BA~"), 0o444)
            run.start()
            for s in sessions:
                with self.subTest(session=s.number):
                    self.assertEqual(s.errorlevel, 0)
                    self.assertEqual(s.read_file("QXS.BA~"), USERS_BACKUP)
            self.assertEqual(alone_quit.files(), ["QXS.BA~"])
            assert_quit_screen(self, alone_quit.end)
            self.assertEqual(alone_save.files(), ["QXS.BAT", "QXS.BA~"])
            # Made from the options shown at start: not the backup's line.
            self.assertNotEqual(alone_save.read_file("QXS.BAT"), b"qx-terr 2z\r\n")
            assert_saved_screen(self, alone_save.end, "QXS.BAT")
            self.assertEqual(beside.files(), ["QXS.BAT", "QXS.BA~"])
            self.assertEqual(beside.read_file("QXS.BAT"), NEW)

    def test_a_users_hidden_read_only_qxs_ba_tilde_on_a_floppy_is_never_touched(self):
        for keys, files in [(["Q"], {}), (SAVE_KEYS, {"QXS.BAT": OLD})]:
            with self.subTest(keys=keys), DosRun() as run:
                s = run.session(keys=keys)
                s.use_floppy(dict(files, **{"QXS.BA~": USERS_BACKUP}))
                mtools("mattrib", "-i", s.image, "+h", "+r", "::QXS.BA~")
                before = floppy_contents(s)
                run.start()
                self.assertEqual(s.errorlevel, 0)
                now = floppy_contents(s)
                self.assertEqual(now["QXS.BA~"], before["QXS.BA~"])
                self.assertEqual(before["QXS.BA~"], (USERS_BACKUP, "AHR"))
                self.assertEqual(sorted(now), sorted(["QXS.BA~", *files]))
                if files:
                    self.assertEqual(now["QXS.BAT"][0], NEW)
                self.assertEqual(s.floppy_checked(), "")

    def test_both_letter_cases_of_the_name_in_a_host_folder(self):
        # DOS knows one name: DOSBox finds one of the two host files under it.
        with DosRun() as run:
            lower = run.session(keys=SAVE_KEYS)
            lower.write_file("qxs.bat", OLD)
            both = run.session(keys=SAVE_KEYS)
            both.write_file("qxs.bat", OLD)
            both.write_file("QXS.BAT", b"qx-terr a\r\n")
            for s in (lower, both):
                s.write_file("QX-TERR.EXE", PROGRAM_FILE["QX-TERR.EXE"])
            run.start()
            self.assertEqual(lower.errorlevel, 0)
            self.assertEqual(lower.files(), ["QX-TERR.EXE", "QXS.BAT"])
            self.assertEqual(lower.read_file("QXS.BAT"), NEW)
            assert_saved_screen(self, lower.end, "QXS.BAT")
            # DOSBox shows one of the two as QXS.BAT (the other as QXS~1.BAT):
            # that one takes the new line, in place, and the other is kept.
            self.assertEqual(both.errorlevel, 0)
            assert_saved_screen(self, both.end, "QXS.BAT")
            shown = both.screens[0].text()[5][46:48]
            self.assertIn(shown, ("A:", "B:"))
            lines = {"qxs.bat": OLD, "QXS.BAT": b"qx-terr a\r\n"}
            found = "qxs.bat" if shown == "B:" else "QXS.BAT"
            lines[found] = lines[found][:-2] + b"z\r\n"
            self.assertEqual({name: both.read_file(name) for name in both.files()},
                             dict(lines, **PROGRAM_FILE))


class HostDiskFull(unittest.TestCase):
    """A DOSBox folder mount whose host disk is full: DOSBox reports the
    writes done that the host refused, which only a read back shows."""

    def test_a_full_host_disk_keeps_the_old_line(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a small tmpfs needs root")
        if current_machine().name != "dosbox":
            self.skipTest(f"{current_machine().title} works on a copy of the folder, not on the"
                          " host disk")
        with DosRun() as run:
            old = run.session(keys=SAVE_KEYS)
            new = run.session(keys=["1", "A", "B", "Enter", "S"])
            mounted = []
            try:
                for s in (old, new):
                    done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs",
                                           s.dir], capture_output=True, text=True)
                    if done.returncode != 0:
                        why = "mount -t tmpfs failed: " + done.stderr.strip()
                        if os.environ.get("CI"):
                            raise AssertionError(why + "; CI runs every DOS case")
                        self.skipTest(why)
                    mounted.append(s.dir)
                    s.write_file("QX-TERR.EXE", PROGRAM_FILE["QX-TERR.EXE"])
                old.write_file("QXS.BAT", OLD)
                for s in (old, new):
                    fill_host_folder(s.dir)
                before = {s.number: {n: s.read_file(n) for n in s.files()} for s in (old, new)}
                run.start()
                for s, name in [(old, "QXS.BAT"), (new, "AB.BAT")]:
                    with self.subTest(session=s.number):
                        self.assertEqual(s.errorlevel, 1)
                        self.assertEqual(cause_of(self, s, f"write {name}"),
                                         "The drive did not keep what was written")
                        self.assertEqual({n: s.read_file(n) for n in s.files()},
                                         before[s.number])
                self.assertEqual(old.read_file("QXS.BAT"), OLD)
            finally:
                for folder in mounted:
                    subprocess.run(["umount", folder], check=True)


def fill_host_folder(folder):
    """Fills the host file system of `folder` with FILLER.BIN until it takes
    no byte more."""
    with open(os.path.join(folder, "FILLER.BIN"), "wb", buffering=0) as f:
        try:
            while True:
                f.write(bytes(512))
        except OSError:
            pass
        try:
            while True:
                f.write(bytes(1))
        except OSError:
            pass


if __name__ == "__main__":
    unittest.main()
