"""Saves where a plain replace would lose what the user has: letter case,
read-only folders, owners, hard links, links in shared folders, leftovers,
and the line on standard error that says why a disk error happened."""

import errno
import os
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

from full_disk import assert_full, fill_up
from screen_checks import assert_disk_error_screen
from tmux_session import BINARY, Session

NOBODY = 65534
IN_CI = bool(os.environ.get("CI"))
IS_ROOT = os.geteuid() == 0
SAVED = "Saved new configuration for QX-TERRAnov in QXS.BAT"


def run(s, *keys):
    """Sends `keys` to the running program of session `s` (26 rows: the line
    on standard error scrolls nothing away) once it is ready, and gives the
    exit status, the screen it started with and the one it left."""
    s.wait_ready()
    shown = s.text()
    s.send(*keys)
    status = s.wait_for_exit()
    return status, shown, s.text()


def expect_disk_error(test, status, text, line):
    test.assertEqual(status, 1)
    assert_disk_error_screen(test, text, line)


def expect_saved(test, status, text):
    test.assertEqual(status, 0)
    test.assertEqual(text[0].rstrip(), SAVED)
    test.assertEqual(text[24], "")


class SaveWays(unittest.TestCase):
    def test_lower_case_file_is_read_and_saved_through(self):
        s = Session(height=26)
        s.write_file("qxs.bat", b"qx-terr 2ze\r\n")
        with s:
            status, shown, text = run(s, "6", "S")
            self.assertEqual(shown[9][46:79], "EGA".ljust(33))
            self.assertEqual(shown[12][46:79], "ON".ljust(33))
            expect_saved(self, status, text)
            self.assertEqual(sorted(os.listdir(s.dir)), ["qxs.bat"])
            self.assertEqual(s.read_file("qxs.bat"), b"qx-terr 2z\r\n")

    def test_case_variants_that_are_no_file_are_a_disk_error_without_blocking(self):
        cases = [
            ("qxs.bat", "mkdir", "configqx: cannot read qxs.bat: Is a directory"),
            ("Qxs.Bat", "fifo", "configqx: cannot read Qxs.Bat: Not a regular file"),
            ("QXS.bat", "device", "configqx: cannot read QXS.bat: Not a regular file"),
        ]
        for name, kind, line in cases:
            with self.subTest(kind):
                s = Session(height=26)
                if kind == "mkdir":
                    os.mkdir(s.path(name))
                elif kind == "fifo":
                    os.mkfifo(s.path(name))
                else:
                    os.symlink("/dev/zero", s.path(name))
                with s:
                    status = s.wait_for_exit()
                    expect_disk_error(self, status, s.text(), line)

    def test_link_to_nothing_shows_the_defaults_and_the_save_makes_its_file(self):
        s = Session(height=26)
        os.symlink("nowhere.bat", s.path("QXS.BAT"))
        with s:
            status, shown, text = run(s, "6", "S")
            self.assertEqual(shown[9][46:79], "CGA".ljust(33))
            expect_saved(self, status, text)
            self.assertEqual(s.read_file("nowhere.bat"), b"qx-terr e\r\n")
            self.assertEqual(os.readlink(s.path("QXS.BAT")), "nowhere.bat")

    def test_link_to_nothing_does_not_hide_a_file_of_another_case(self):
        s = Session(height=26)
        os.symlink("nowhere.bat", s.path("QXS.bat"))
        s.write_file("qxs.bat", b"qx-terr 2ze\r\n")
        with s:
            status, shown, text = run(s, "S")
            self.assertEqual(shown[9][46:79], "EGA".ljust(33))
            expect_saved(self, status, text)
            self.assertEqual(s.read_file("qxs.bat"), b"qx-terr 2ez\r\n")
            self.assertEqual(sorted(os.listdir(s.dir)), ["QXS.bat", "qxs.bat"])

    def test_hard_linked_file_shows_the_new_line_under_both_names(self):
        s = Session(height=26)
        s.write_file("QXS.BAT", b"qx-terr b\r\n")
        os.link(s.path("QXS.BAT"), s.path("OTHER.BAT"))
        with s:
            status, _, text = run(s, "6", "S")
            expect_saved(self, status, text)
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr be\r\n")
            self.assertEqual(s.read_file("OTHER.BAT"), b"qx-terr be\r\n")
            self.assertEqual(os.stat(s.path("QXS.BAT")).st_nlink, 2)

    def test_stale_temporary_file_removed_and_fresh_one_and_others_kept(self):
        s = Session(height=26)
        s.write_file("QXS.BAT", b"qx-terr b\r\n")
        for name in ("~CQ0STAL.TMP", "~CQFRSH1.TMP", "NOTES.TMP", "~CQOLD.TMP"):
            s.write_file(name, b"x")
        os.mkdir(s.path("~CQ0DIR0.TMP"))  # of the pattern, but no file of ours
        os.symlink("NOTES.TMP", s.path("~CQ0LNK0.TMP"))
        an_hour_ago = time.time() - 3600
        for name in ("~CQ0STAL.TMP", "NOTES.TMP", "~CQOLD.TMP", "~CQ0DIR0.TMP", "~CQ0LNK0.TMP"):
            os.utime(s.path(name), (an_hour_ago, an_hour_ago), follow_symlinks=False)
        with s:
            status, _, text = run(s, "S")
            expect_saved(self, status, text)
            self.assertEqual(sorted(os.listdir(s.dir)),
                             ["NOTES.TMP", "QXS.BAT", "~CQ0DIR0.TMP", "~CQ0LNK0.TMP",
                              "~CQFRSH1.TMP", "~CQOLD.TMP"])

    def test_cause_after_disk_error_of_a_file_without_write_bit(self):
        s = Session(height=26)
        s.write_file("QXS.BAT", b"qx-terr b\r\n")
        os.chmod(s.path("QXS.BAT"), 0o444)
        with s:
            status, _, text = run(s, "S")
            expect_disk_error(self, status, text, "configqx: cannot write QXS.BAT: Read-only file")
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr b\r\n")


class WhatTheUserHas(unittest.TestCase):
    """A file with more than its owner, group and bits is written in place,
    so that it keeps them: a new file renamed over it would not get them."""

    def in_place(self, s, before):
        after = os.stat(s.path("QXS.BAT"))
        self.assertEqual((after.st_ino, after.st_mode), (before.st_ino, before.st_mode))
        self.assertEqual(sorted(os.listdir(s.dir)), ["QXS.BAT"])

    def test_a_file_with_an_access_control_list_keeps_it(self):
        s = Session(height=26)
        s.write_file("QXS.BAT", b"qx-terr b\r\n")
        os.chmod(s.path("QXS.BAT"), 0o640)
        given = subprocess.run(["setfacl", "-m", "u:4242:rw", s.path("QXS.BAT")],
                               capture_output=True, text=True)
        if given.returncode != 0:
            reason = "no access control lists here: " + given.stderr.strip()
            if IN_CI:
                self.fail(reason)
            self.skipTest(reason)

        def acl():
            return subprocess.run(["getfacl", "-cp", s.path("QXS.BAT")], capture_output=True,
                                  text=True, check=True).stdout

        granted = acl()
        self.assertIn("user:4242:rw-", granted)
        before = os.stat(s.path("QXS.BAT"))
        with s:
            status, _, text = run(s, "6", "S")
            expect_saved(self, status, text)
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr be\r\n")
            self.in_place(s, before)
            self.assertEqual(acl(), granted)

    def test_a_file_with_extended_attributes_keeps_them(self):
        s = Session(height=26)
        s.write_file("QXS.BAT", b"qx-terr b\r\n")
        try:
            os.setxattr(s.path("QXS.BAT"), "user.origin", b"the DOS machine")
        except OSError as e:
            if IN_CI:
                raise
            self.skipTest(f"no extended attributes here: {e}")
        before = os.stat(s.path("QXS.BAT"))
        with s:
            status, _, text = run(s, "6", "S")
            expect_saved(self, status, text)
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr be\r\n")
            self.in_place(s, before)
            self.assertEqual(os.getxattr(s.path("QXS.BAT"), "user.origin"), b"the DOS machine")


@unittest.skipUnless(IS_ROOT, "needs root: owners, other users and shared folders")
class SaveWaysAsRoot(unittest.TestCase):
    def test_file_owned_by_nobody_keeps_its_owner_group_and_bits(self):
        s = Session(height=26)
        s.write_file("QXS.BAT", b"qx-terr b\r\n")
        os.chown(s.path("QXS.BAT"), NOBODY, NOBODY)
        os.chmod(s.path("QXS.BAT"), 0o664)
        with s:
            status, _, text = run(s, "6", "S")
            expect_saved(self, status, text)
            st = os.stat(s.path("QXS.BAT"))
            self.assertEqual((st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)),
                             (NOBODY, NOBODY, 0o664))
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr be\r\n")
            self.assertEqual(sorted(os.listdir(s.dir)), ["QXS.BAT"])

    def test_full_tmpfs_takes_the_write_in_place(self):
        """No room for a temporary file, but the new line fits the old
        file's room: written over the old line, as a plain save would."""
        s = Session(height=26)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0755", "tmpfs",
                                  s.dir], capture_output=True, text=True)
        if mounted.returncode != 0:
            reason = "cannot mount a tmpfs: " + mounted.stderr.strip()
            if IN_CI:
                self.fail(reason)
            self.skipTest(reason)
        self.addCleanup(shutil.rmtree, s.root, ignore_errors=True)
        self.addCleanup(subprocess.run, ["umount", s.dir], capture_output=True)
        s.write_file("QXS.BAT", b"qx-terr b19epzd\r\nREM the old file is longer\r\n")
        fill_up(s.path("FILLER"))
        assert_full(self, s.dir, says=(errno.ENOSPC,))
        with s:
            status, _, text = run(s, "6", "S")
            expect_saved(self, status, text)
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr b19pzd\r\n")
            self.assertEqual(sorted(os.listdir(s.dir)), ["FILLER", "QXS.BAT"])

    def as_nobody(self, s):
        """Runs the program of `s` as nobody, from a copy nobody may run."""
        bin_dir = tempfile.mkdtemp(prefix="configqx-bin-")
        self.addCleanup(shutil.rmtree, bin_dir)
        os.chmod(bin_dir, 0o755)
        binary = os.path.join(bin_dir, "configqx")
        shutil.copy(BINARY, binary)
        s.command = (f"setpriv --reuid={NOBODY} --regid={NOBODY} --clear-groups "
                     + shlex.quote(binary))
        os.chmod(s.dir, 0o755)

    def test_read_only_folder_with_a_writable_file_is_saved_in_place(self):
        s = Session(height=26)
        self.as_nobody(s)
        s.write_file("QXS.BAT", b"qx-terr b19epzd\r\nREM second line\r\n")
        os.chown(s.path("QXS.BAT"), NOBODY, NOBODY)
        os.chmod(s.dir, 0o555)
        with s:
            status, _, text = run(s, "6", "S")
            expect_saved(self, status, text)
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr b19pzd\r\n")
            self.assertEqual(sorted(os.listdir(s.dir)), ["QXS.BAT"])

    def test_read_only_folder_without_the_file_says_why(self):
        s = Session(height=26)
        self.as_nobody(s)
        os.chmod(s.dir, 0o555)
        with s:
            status, _, text = run(s, "S")
            expect_disk_error(self, status, text,
                              "configqx: cannot write QXS.BAT: Permission denied")
            self.assertEqual(os.listdir(s.dir), [])

    def shared_folder_with_link(self, link_owner):
        """A sticky folder anyone may write, owned by another user, holding
        a link QXS.BAT to a file of root's outside it."""
        outside = tempfile.mkdtemp(prefix="configqx-outside-")
        self.addCleanup(shutil.rmtree, outside)
        victim = os.path.join(outside, "ROOT.BAT")
        with open(victim, "wb") as f:
            f.write(b"qx-terr b\r\n")
        s = Session(height=26)
        os.chown(s.dir, 4242, 4242)
        os.chmod(s.dir, 0o1777)
        os.symlink(victim, s.path("QXS.BAT"))
        os.lchown(s.path("QXS.BAT"), link_owner, link_owner)
        return s, victim

    def is_refused(self, s, victim, cause):
        """The launcher file of session `s`, a link that leads through a
        link of another's, is neither read at the start nor written through
        by a save when it is put in place after the start; the file of
        root's it leads to keeps its line."""
        planted = s.path("QXS.BAT")
        first = Session(height=26, cwd=s.dir)
        with first:
            status = first.wait_for_exit()
            expect_disk_error(self, status, first.text(), "configqx: cannot read QXS.BAT: " + cause)
        hidden = planted + ".away"
        os.rename(planted, hidden)
        with s:
            s.wait_ready()
            os.rename(hidden, planted)
            s.send("6", "S")
            status = s.wait_for_exit()
            expect_disk_error(self, status, s.text(), "configqx: cannot write QXS.BAT: " + cause)
            self.assertTrue(os.path.islink(planted))
            with open(victim, "rb") as f:
                self.assertEqual(f.read(), b"qx-terr b\r\n")

    def test_link_planted_in_a_shared_folder_is_refused(self):
        s, victim = self.shared_folder_with_link(NOBODY)
        self.is_refused(s, victim, SHARED_CAUSE)

    def test_link_planted_further_on_the_way_is_refused(self):
        """The link the folder's owner or the user made leads on, through
        a link nobody planted in a shared folder, to a file of root's."""
        cases = [
            # own folder: QXS.BAT -> shared/QXS.BAT (nobody's) -> victim
            ("link to a planted link", "QXS.BAT", "QXS.BAT"),
            # shared folder: QXS.BAT (the owner's, refused itself) -> B.BAT -> victim
            ("planted link beside it", "B.BAT", None),
            # own folder: QXS.BAT -> shared/SUB/ROOT.BAT, SUB (nobody's) -> victim's folder
            ("planted link as a folder", "SUB", "SUB/ROOT.BAT"),
        ]
        for name, planted, through in cases:
            with self.subTest(name):
                s, victim = self.shared_folder_with_link(4242)
                shared = s.dir
                target = os.path.dirname(victim) if planted == "SUB" else victim
                os.remove(s.path("QXS.BAT"))
                os.symlink(target, s.path(planted))
                os.lchown(s.path(planted), NOBODY, NOBODY)
                if through is None:
                    os.symlink(planted, s.path("QXS.BAT"))
                    os.lchown(s.path("QXS.BAT"), 4242, 4242)
                else:
                    mine = os.path.join(s.root, "mine")
                    os.mkdir(mine)
                    os.symlink(os.path.join(shared, through), os.path.join(mine, "QXS.BAT"))
                    s.dir = mine
                self.is_refused(s, victim, SHARED_CAUSE)

    def test_link_of_the_shared_folders_owner_is_refused_too(self):
        s, victim = self.shared_folder_with_link(4242)
        self.is_refused(s, victim, SHARED_CAUSE)

    def test_another_users_link_is_refused_wherever_it_stands(self):
        """A link of someone else's in a folder that is no shared one: the
        user's own folder (a group mate planted it in a folder the group may
        write), or another's folder that the user's own link leads into."""
        cases = [("a group mate's link in a group folder", 0o2775, False),
                 ("another's link in the user's folder", 0o755, False),
                 ("another's link where the user's link leads", 0o755, True)]
        for name, mode, through_mine in cases:
            with self.subTest(name):
                outside = tempfile.mkdtemp(prefix="configqx-outside-")
                self.addCleanup(shutil.rmtree, outside)
                victim = os.path.join(outside, "ROOT.BAT")
                with open(victim, "wb") as f:
                    f.write(b"qx-terr b\r\n")
                s = Session(height=26)
                os.chmod(s.dir, mode)
                planted_in = s.dir
                if through_mine:
                    planted_in = os.path.join(s.root, "theirs")
                    os.mkdir(planted_in)
                    os.chown(planted_in, 4242, 4242)
                    os.symlink(os.path.join(planted_in, "QXS.BAT"), s.path("QXS.BAT"))
                planted = os.path.join(planted_in, "QXS.BAT")
                os.symlink(victim, planted)
                os.lchown(planted, 4242, 4242)
                self.is_refused(s, victim, "Link owned by another user")


SHARED_CAUSE = "Link in a shared folder owned by another user"


class LinksToWhatIsNoFile(unittest.TestCase):
    def blocked_writer(self, fifo):
        """A process whose open of `fifo` for writing returns only once a
        reader opens it: proof, while it waits, that nobody has."""
        writer = subprocess.Popen([sys.executable, "-c", f"open({fifo!r}, 'wb')"])
        self.addCleanup(writer.wait)
        self.addCleanup(writer.kill)
        # Waits until it is in that open (openat, or open), not starting up.
        deadline = time.monotonic() + 10
        while True:
            with open(f"/proc/{writer.pid}/syscall") as f:
                number = f.read().split()[0]
            if number in ("257", "2"):
                return writer
            self.assertLess(time.monotonic(), deadline, "the writer never began its open")
            time.sleep(0.01)

    def test_a_link_to_a_fifo_is_never_opened_by_the_start_or_a_save(self):
        elsewhere = tempfile.mkdtemp(prefix="configqx-fifo-")
        self.addCleanup(shutil.rmtree, elsewhere)
        fifo = os.path.join(elsewhere, "line")
        os.mkfifo(fifo)
        s = Session(height=26)
        writer = self.blocked_writer(fifo)
        os.symlink(fifo, s.path("QXS.BAT"))
        with s:
            status = s.wait_for_exit()
            expect_disk_error(self, status, s.text(),
                              "configqx: cannot read QXS.BAT: Not a regular file")
        s = Session(height=26)
        with s:
            s.wait_ready()
            os.symlink(fifo, s.path("QXS.BAT"))
            s.send("S")
            status = s.wait_for_exit()
            expect_disk_error(self, status, s.text(),
                              "configqx: cannot write QXS.BAT: Not a regular file")
        time.sleep(0.3)  # time for a writer let go by an open to say so
        self.assertIsNone(writer.poll(), "the FIFO was opened")
        self.assertEqual(stat.S_IFMT(os.lstat(fifo).st_mode), stat.S_IFIFO)

    def test_a_link_whose_text_ends_in_a_slash_names_a_folder(self):
        """As the kernel has it: nothing there reads as no file; a save
        makes neither file nor folder; a file there is no folder."""
        s = Session(height=26)
        os.symlink("NEW/", s.path("QXS.BAT"))
        with s:
            status, shown, text = run(s, "6", "S")
            self.assertEqual(shown[9][46:79], "CGA".ljust(33))
            expect_disk_error(self, status, text,
                              "configqx: cannot write QXS.BAT: Is a directory")
            self.assertEqual(sorted(os.listdir(s.dir)), ["QXS.BAT"])
        s = Session(height=26)
        s.write_file("B.BAT", b"qx-terr b\r\n")
        os.symlink("B.BAT/", s.path("QXS.BAT"))
        with s:
            status = s.wait_for_exit()
            expect_disk_error(self, status, s.text(),
                              "configqx: cannot read QXS.BAT: Not a directory")
            self.assertEqual(s.read_file("B.BAT"), b"qx-terr b\r\n")


if __name__ == "__main__":
    unittest.main()
