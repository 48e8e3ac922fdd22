"""Saves on real FAT volumes, through both drivers users meet: the kernel's
own FAT driver (a USB stick, `mount -o loop`) and the FUSE driver fusefat,
which gives every new file a made-up DOS short name (~1, ~2...) so that the
save makes no new file there. Each image is read back as DOS sees it."""

import os
import sys
import time
import unittest

from fat_images import FuseFat, KernelFat, dos_names, mounted_or_skip, mtools
from full_disk import assert_full, fill_up
from tmux_session import Session

sys.path.append(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e_dos"))

SAVED_QXS = "Saved new configuration for QX-TERRAnov in QXS.BAT"
NO_DOS_NAME = ("configqx: cannot write QXS.BAT: DOS would not find a new file that fusefat "
               "makes; use the kernel's FAT driver, a DOSBox folder mount or mtools")
OLD_LONG = b"qx-terr b19epzd\r\nREM the old file is longer\r\n"
# A floppy's root directory holds 224 entries: these and QXS.BAT fill it.
ROOT_FILLERS = {f"F{i:03d}.TXT": b"x" for i in range(223)}
ROOT_FULL = dict(ROOT_FILLERS, **{"QXS.BAT": b"qx-terr 2\r\n"})

# Old files are put on the images by mtools, so that they have their
# proper 8.3 names whichever driver mounts them.


def run_program(test, folder, *keys, cause=None):
    """Runs the program in `folder`, sends `keys`; checks that it saved
    QXS.BAT, or, with `cause`, that it ended with DISK ERROR and that cause
    below the screen. The screen before the keys."""
    s = Session(cwd=folder, height=27)
    with s:
        s.wait_ready()
        shown = s.text()
        s.send(*keys)
        status = s.wait_for_exit()
        text = s.text()
        below = "".join(row.ljust(80) for row in text[24:]).rstrip()
        if cause is None:
            test.assertEqual(below, "", "no line on standard error")
            test.assertEqual(status, 0)
            test.assertEqual(text[0].rstrip(), SAVED_QXS)
        else:
            test.assertEqual(status, 1)
            test.assertIn("DISK ERROR", text[22])
            test.assertEqual(below, cause)
    return shown


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


class Cases:
    """The cases both drivers run, each in a folder of its own. A driver that
    makes up short names (`made_up_names`) writes an existing file in place
    and refuses a new one."""

    made_up_names = False

    def new_file_then_saved_over(self, folder):
        if self.made_up_names:
            run_program(self, folder, "6", "S", cause=NO_DOS_NAME)
            self.assertEqual(os.listdir(folder), [])
            with open(os.path.join(folder, "QXS.BAT"), "wb") as f:
                f.write(b"qx-terr e\r\n")
        else:
            run_program(self, folder, "6", "S")
            self.assertEqual(os.listdir(folder), ["QXS.BAT"])
            self.assertEqual(read(folder, "QXS.BAT"), b"qx-terr e\r\n")
        shown = run_program(self, folder, "2", "9", "S")
        self.assertEqual(shown[9][46:79], "EGA".ljust(33))
        self.assertEqual(shown[5][46:79], "Current Subdirectory".ljust(33))
        self.assertEqual(os.listdir(folder), ["QXS.BAT"])
        self.assertEqual(read(folder, "QXS.BAT"), b"qx-terr 2ez\r\n")
        shown = run_program(self, folder, "S")
        self.assertEqual(shown[5][46:79], "C:\\QX-TERR\\FILES\\".ljust(33))
        self.assertEqual(shown[9][46:79], "EGA".ljust(33))
        self.assertEqual(shown[12][46:79], "ON".ljust(33))
        self.assertEqual(read(folder, "QXS.BAT"), b"qx-terr 2ez\r\n")

    def lower_case_name_keeps_its_spelling(self, folder):
        """The volume finds QXS.BAT as qxs.bat; the save keeps the name as
        the folder lists it."""
        with open(os.path.join(folder, "qxs.bat"), "wb") as f:
            f.write(b"qx-terr 9\r\n")
        shown = run_program(self, folder, "6", "S")
        self.assertEqual(shown[8][46:79], "9 pin Epson".ljust(33))
        self.assertEqual(os.listdir(folder), ["qxs.bat"])
        self.assertEqual(read(folder, "qxs.bat"), b"qx-terr 9e\r\n")

    def leftovers_of_a_killed_save(self, folder):
        """A volume without owners gives every file the owner of the save's
        own temporary file: a leftover five minutes old goes, a fresh one
        stays. The write in place makes no temporary file and removes none."""
        names = ["NOTES.TMP", "~CQ0STAL.TMP", "~CQFRSH1.TMP"]
        for name in names:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"x")
        an_hour_ago = time.time() - 3600
        for name in ("~CQ0STAL.TMP", "NOTES.TMP"):
            os.utime(os.path.join(folder, name), (an_hour_ago, an_hour_ago))
        with open(os.path.join(folder, "QXS.BAT"), "wb") as f:
            f.write(b"qx-terr a\r\n")
        run_program(self, folder, "S")
        if not self.made_up_names:
            names.remove("~CQ0STAL.TMP")
        self.assertEqual(sorted(os.listdir(folder)), sorted(names + ["QXS.BAT"]))
        self.assertEqual(read(folder, "QXS.BAT"), b"qx-terr a\r\n")

    def full_volume_takes_the_write_in_place(self, folder):
        """No cluster is free for a temporary file, but the new line fits the
        old file's: it is written over the old line, shorter or longer, and
        the file holds exactly the new line."""
        launcher = os.path.join(folder, "QXS.BAT")
        with open(launcher, "wb") as f:
            f.write(OLD_LONG)
        fill_up(os.path.join(folder, "FILLER.DAT"))
        assert_full(self, folder)
        run_program(self, folder, "6", "S")
        self.assertEqual(read(folder, "QXS.BAT"), b"qx-terr b19pzd\r\n")
        run_program(self, folder, "3", "S")  # the line one switch shorter again
        self.assertEqual(read(folder, "QXS.BAT"), b"qx-terr b9pzd\r\n")
        run_program(self, folder, "3", "S")  # and one longer
        self.assertEqual(read(folder, "QXS.BAT"), b"qx-terr b19pzd\r\n")
        self.assertEqual(sorted(os.listdir(folder)), ["FILLER.DAT", "QXS.BAT"])

    def full_root_directory_takes_the_write_in_place(self, folder):
        """The root directory of a floppy has no free entry; QXS.BAT is there
        and takes the line in place; a new file is refused."""
        run_program(self, folder, "6", "S")
        self.assertEqual(read(folder, "QXS.BAT"), b"qx-terr 2e\r\n")
        self.assertEqual(sorted(os.listdir(folder)), sorted(ROOT_FULL))
        run_program(self, folder, "1", "A", "B", "Enter", "S",
                    cause=NO_DOS_NAME.replace("QXS.BAT", "AB.BAT") if self.made_up_names
                    else "configqx: cannot write AB.BAT: No space left on device")
        self.assertEqual(sorted(os.listdir(folder)), sorted(ROOT_FULL))


class FuseFatSaves(Cases, unittest.TestCase):
    """Each case on a fresh image that fusefat mounts (a mount takes moments)."""

    made_up_names = True

    def on_volume(self, **image):
        volume = FuseFat(**image)
        mounted_or_skip(self, volume)
        return volume

    def test_a_new_file_is_refused_and_one_there_saved_over(self):
        self.new_file_then_saved_over(self.on_volume().dir)

    def test_lower_case_name_keeps_its_spelling(self):
        self.lower_case_name_keeps_its_spelling(self.on_volume().dir)

    def test_leftovers_stay_beside_a_write_in_place(self):
        self.leftovers_of_a_killed_save(self.on_volume().dir)

    def test_full_volume_takes_the_write_in_place(self):
        self.full_volume_takes_the_write_in_place(self.on_volume().dir)

    def test_full_root_directory_takes_the_write_in_place(self):
        self.full_root_directory_takes_the_write_in_place(
            self.on_volume(kib=1440, files=ROOT_FULL).dir)

    def test_dos_runs_the_file_written_in_place(self):
        """A file with its proper 8.3 name keeps it after a save there."""
        volume = self.on_volume(kib=1440, files={"QXS.BAT": b"qx-terr b\r\n"})
        run_program(self, volume.dir, "2", "9", "S")
        volume.detach()
        self.assertEqual(dos_names(volume.image), [("QXS.BAT", "")])
        line = mtools("mtype", "-i", volume.image, "::QXS.BAT")
        self.assertNotEqual(line, b"qx-terr b\r\n")
        self.assertEqual(dos_run_tail(self, volume.image), command_tail(line))


class KernelFatSaves(Cases, unittest.TestCase):
    """Every case on one mount (an appliance start takes about 20 s): the
    root floppy image, which DOS then reads, a full image and a floppy with a
    full root directory, as folders of it."""

    def test_every_case_then_dos_runs_the_saved_file(self):
        volume = KernelFat([("", 1440, None), ("FULL", 1440, None),
                            ("ROOTDIR", 1440, ROOT_FULL)])
        mounted_or_skip(self, volume)
        print(f"kernel FAT mount: {volume.mount_seconds:.1f} s", file=sys.stderr)
        root = volume.folder()
        for case in ("lower_case_name_keeps_its_spelling", "leftovers_of_a_killed_save"):
            with self.subTest(case):
                folder = os.path.join(root, case[:8].upper())
                os.mkdir(folder)
                getattr(self, case)(folder)
        with self.subTest("full volume"):
            self.full_volume_takes_the_write_in_place(volume.folder("FULL"))
        with self.subTest("full root directory"):
            self.full_root_directory_takes_the_write_in_place(volume.folder("ROOTDIR"))
        with self.subTest("new file, in the root"):
            names = sorted(os.listdir(root))
            run_program(self, root, "6", "S")
            run_program(self, root, "2", "9", "S")
            self.assertEqual(sorted(os.listdir(root)), sorted(names + ["QXS.BAT"]))
        volume.detach()
        self.assertIn(("QXS.BAT", ""), dos_names(volume.image()))
        self.assertEqual(mtools("mtype", "-i", volume.image(), "::QXS.BAT"), b"qx-terr 2ez\r\n")
        self.assertIn(("QXS.BAT", ""), dos_names(volume.image("ROOTDIR")))
        self.assertEqual(dos_run_tail(self, volume.image()), b"\x04 2ez\r")


def command_tail(line):
    """The command tail DOS gives QX-TERR for a launcher line: its length,
    the blank and the switches, and CR."""
    switches = line[len(b"qx-terr "):-2]
    return bytes([len(switches) + 1]) + b" " + switches + b"\r"


def dos_run_tail(test, image):
    """Mounts the image in DOSBox, types QXS at its prompt and gives the
    command tail the stand-in QX-TERR got from the launcher file."""
    from dosbox_run import DosRun, assemble  # after the DOS cases' folder is known

    with DosRun() as run:
        stand_in = os.path.join(run.root, "QX-TERR.COM")
        assemble("qxterr.asm", stand_in)
        mtools("mcopy", "-i", image, stand_in, "::QX-TERR.COM")
        run.add_tool("keyecho.asm", "KEYECHO.COM")
        s = run.session(keys=["q"], program="D:\\KEYECHO.COM")
        s.image = image  # the very image the driver wrote
        run.then_type_at_prompt(s, "QXS")
        run.start()
        try:
            return mtools("mtype", "-i", image, "::TAIL.BIN")
        except Exception:
            test.fail("QX-TERR did not run:\n" + run.report())


if __name__ == "__main__":
    unittest.main()
