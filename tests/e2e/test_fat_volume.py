"""Saves on a real FAT volume: an image made by mkfs.vfat, mounted by fusefat."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from full_disk import assert_full, fill_up
from tmux_session import Session

IN_CI = bool(os.environ.get("CI"))
# mkfs.vfat lives in sbin, which a user's PATH may lack.
TOOL_PATH = os.pathsep.join([os.environ.get("PATH", ""), "/usr/sbin", "/sbin"])


class FatVolume:
    """A fresh 8 MiB FAT image mounted read-write; unmounted on leaving."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="configqx-fat-")
        self.image = os.path.join(self.root, "dos.img")
        self.dir = os.path.join(self.root, "mnt")
        self.mounted = False

    def mount(self):
        """None once mounted, else the reason why not."""
        for tool in ("mkfs.vfat", "fusefat", "fusermount"):
            if shutil.which(tool, path=TOOL_PATH) is None:
                return f"{tool} is not installed (scripts/install-deps installs it)"
        if not os.path.exists("/dev/fuse"):
            return "no /dev/fuse on this machine"
        with open(self.image, "wb") as f:
            f.truncate(8 << 20)
        os.mkdir(self.dir)
        made = subprocess.run([shutil.which("mkfs.vfat", path=TOOL_PATH), self.image],
                              capture_output=True, text=True)
        if made.returncode != 0:
            return "mkfs.vfat failed: " + made.stderr.strip()
        return self._attach("rw+")

    def remount_read_only(self):
        """The volume as a write-protected disk, with what was written on it;
        None once mounted so, else the reason why not."""
        self._detach()
        return None if self.mounted else self._attach("ro")

    def _attach(self, mode):
        mounted = subprocess.run(["fusefat", "-o", mode, self.image, self.dir],
                                 capture_output=True, text=True)
        deadline = time.monotonic() + 5
        while not os.path.ismount(self.dir) and time.monotonic() < deadline:
            time.sleep(0.05)
        if not os.path.ismount(self.dir):
            return "fusefat could not mount the image: " + (mounted.stderr.strip() or "no reason")
        self.mounted = True
        return None

    def _detach(self):
        for _ in range(50):
            if not self.mounted:
                break
            subprocess.run(["fusermount", "-u", self.dir], capture_output=True)
            self.mounted = os.path.ismount(self.dir)
            if self.mounted:
                time.sleep(0.1)

    def unmount(self):
        self._detach()
        if not self.mounted:
            shutil.rmtree(self.root, ignore_errors=True)


class FatVolumeSaves(unittest.TestCase):
    def setUp(self):
        self.volume = FatVolume()
        self.addCleanup(self.volume.unmount)
        reason = self.volume.mount()
        if reason is not None:
            if IN_CI:
                self.fail("no FAT volume in CI: " + reason)
            self.skipTest("no FAT volume: " + reason)

    def run_program(self, *keys):
        """Starts the program on the volume, checks the screen, sends `keys`."""
        s = Session(cwd=self.volume.dir, height=26)
        with s:
            s.wait_ready()
            shown = s.text()
            s.send(*keys)
            status = s.wait_for_exit()
            self.assertEqual(s.text()[24], "", "no line on standard error")
            self.assertEqual(status, 0)
            self.assertEqual(s.text()[0].rstrip(),
                             "Saved new configuration for QX-TERRAnov in QXS.BAT")
        return shown

    def test_new_file_saved_then_saved_over_and_read_back(self):
        self.run_program("6", "S")
        self.assertEqual(os.listdir(self.volume.dir), ["QXS.BAT"])
        with open(os.path.join(self.volume.dir, "QXS.BAT"), "rb") as f:
            self.assertEqual(f.read(), b"qx-terr e\r\n")

        shown = self.run_program("2", "9", "S")
        self.assertEqual(shown[9][46:79], "EGA".ljust(33))
        self.assertEqual(shown[5][46:79], "Current Subdirectory".ljust(33))
        self.assertEqual(os.listdir(self.volume.dir), ["QXS.BAT"])
        with open(os.path.join(self.volume.dir, "QXS.BAT"), "rb") as f:
            self.assertEqual(f.read(), b"qx-terr 2ez\r\n")

        shown = self.run_program("S")
        self.assertEqual(shown[5][46:79], "C:\\QX-TERR\\FILES\\".ljust(33))
        self.assertEqual(shown[9][46:79], "EGA".ljust(33))
        self.assertEqual(shown[12][46:79], "ON".ljust(33))
        with open(os.path.join(self.volume.dir, "QXS.BAT"), "rb") as f:
            self.assertEqual(f.read(), b"qx-terr 2ez\r\n")

    def test_lower_case_name_keeps_its_spelling(self):
        """The volume finds QXS.BAT as qxs.bat; the save keeps the name as
        the folder lists it."""
        with open(os.path.join(self.volume.dir, "qxs.bat"), "wb") as f:
            f.write(b"qx-terr 9\r\n")
        shown = self.run_program("6", "S")
        self.assertEqual(shown[8][46:79], "9 pin Epson".ljust(33))
        self.assertEqual(os.listdir(self.volume.dir), ["qxs.bat"])
        with open(os.path.join(self.volume.dir, "qxs.bat"), "rb") as f:
            self.assertEqual(f.read(), b"qx-terr 9e\r\n")

    def test_temporary_file_of_a_killed_save_is_removed_and_a_fresh_one_kept(self):
        """A volume without owners gives every file the owner of the save's
        own temporary file: a leftover five minutes old goes."""
        for name in ("~CQ0STAL.TMP", "~CQFRSH1.TMP", "NOTES.TMP"):
            with open(os.path.join(self.volume.dir, name), "wb") as f:
                f.write(b"x")
        an_hour_ago = time.time() - 3600
        for name in ("~CQ0STAL.TMP", "NOTES.TMP"):
            os.utime(os.path.join(self.volume.dir, name), (an_hour_ago, an_hour_ago))
        self.run_program("S")
        self.assertEqual(sorted(os.listdir(self.volume.dir)),
                         ["NOTES.TMP", "QXS.BAT", "~CQFRSH1.TMP"])

    def test_full_volume_takes_the_write_in_place(self):
        """No cluster is free for a temporary file, but the new line fits
        the old file's: it is written over the old line."""
        launcher = os.path.join(self.volume.dir, "QXS.BAT")
        with open(launcher, "wb") as f:
            f.write(b"qx-terr b19epzd\r\nREM the old file is longer\r\n")
        fill_up(os.path.join(self.volume.dir, "FILLER.DAT"))
        assert_full(self, self.volume.dir)
        self.run_program("6", "S")
        with open(launcher, "rb") as f:
            self.assertEqual(f.read(), b"qx-terr b19pzd\r\n")
        self.assertEqual(sorted(os.listdir(self.volume.dir)), ["FILLER.DAT", "QXS.BAT"])


if __name__ == "__main__":
    unittest.main()
