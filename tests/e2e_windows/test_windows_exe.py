"""The Windows .exe under Wine in an 80x25 tmux pane, as a user meets it in a
console window: screen, keys, name entry, help, files and exit statuses."""

import os
import shutil
import unittest

from wine_session import WINDOWS_FOLDER, WineSession

from tmux_session import parse_capture

from fat_images import IN_CI, FuseFat, KernelFat, dos_names, mounted_or_skip, mtools
from full_disk import assert_full, fill_up
from test_fat_volume import command_tail, dos_run_tail

from screen_checks import (SAVED, START_COLOURS, START_TEXT, assert_disk_error_screen,
                           assert_screen, no_command_keys, wait_for_help_page, with_value)


class Screen(unittest.TestCase):
    def test_start_screen_cell_for_cell_option_keys_and_quit(self):
        with WineSession() as s:
            s.wait_ready()
            assert_screen(self, s, START_TEXT, START_COLOURS)
            self.assertFalse(s.cursor_shown())
            # None of the keys that are no command acts.
            for key in no_command_keys("w"):
                s.send(key)
            s.send("2", "2", "6")
            s.wait_for_text(10, "EGA")
            texts, colours = START_TEXT, START_COLOURS
            for row in (6, 7, 8):
                texts, colours = with_value(texts, colours, row, "A:")
            texts, colours = with_value(texts, colours, 10, "EGA")
            s.wait_for(lambda x: x.text()[5][46:48] == "A:", what="storage A:")
            assert_screen(self, s, texts, colours)
            self.assertIsNone(s.dead_status())
            self.assertEqual(os.listdir(s.dir), [])
            s.send("q")
            self.assertEqual(s.wait_for_exit(), 0)
            self.assertTrue(all(line.strip() == "" for line in s.text()))
            self.assertEqual(s.cursor(), (1, 1))
            self.assertTrue(s.cursor_shown())

    def test_help_pages_in_turn_and_back(self):
        with WineSession() as s:
            s.wait_ready()
            s.send("H")
            wait_for_help_page(self, s, 1)
            s.send("Up", "q", "S", "h")  # only H turns the page
            wait_for_help_page(self, s, 2)
            s.send("H")
            wait_for_help_page(self, s, 3)
            s.send("Escape")
            s.wait_for(lambda x: "HELP" not in x.text()[3] and "SELECT ONE" in x.text()[21],
                       what="main screen")
            assert_screen(self, s, START_TEXT, START_COLOURS)
            s.send("Q")
            self.assertEqual(s.wait_for_exit(), 0)

    # The keys of a paste come at once: at the command wait they are one key
    # and no command; in the name field they are typed.
    def test_a_paste_is_no_command_and_is_typed_in_the_name_field(self):
        with WineSession() as s:
            s.wait_ready()
            s.paste("2s9qh")
            s.send("6")
            s.wait_for_text(10, "EGA")
            assert_screen(self, s, *with_value(START_TEXT, START_COLOURS, 10, "EGA"))
            s.send("1")
            s.wait_for_text(5, "████████")
            s.paste("ab-1")
            s.wait_for(lambda x: x.text()[4][46:51] == "AB-1█", what="the pasted name")
            s.send("Enter")
            s.wait_for(lambda x: x.text()[4][46:55] == "AB-1     " and "SELECT" in x.text()[21],
                       what="the new name")
            s.send("q")
            self.assertEqual(s.wait_for_exit(), 0)
            self.assertEqual(os.listdir(s.dir), [])

    def test_console_smaller_than_80x24_is_refused_with_status_2(self):
        with WineSession(width=79, height=24) as s:
            self.assertEqual(s.wait_for_exit(), 2)
            self.assertIn("needs a terminal of at least 80 columns and 24 rows", "".join(s.text()))

    def test_a_key_the_name_field_refuses_sounds_the_tone(self):
        with WineSession() as s:
            s.wait_ready()
            s.record_output()
            s.send("1")
            s.wait_for_text(5, "████████")
            self.assertNotIn(b"\a", s.output())
            s.send("!")
            s.wait_for(lambda x: b"\a" in x.output(), what="the bell")
            # Wine reads Esc with a key right after it as Alt and that key.
            s.send("Escape")
            s.wait_for_text(22, "SELECT ONE")
            s.send("q")
            self.assertEqual(s.wait_for_exit(), 0)

    def test_output_that_is_no_console_is_refused_with_status_2(self):
        with WineSession(args="> out.txt") as s:
            self.assertEqual(s.wait_for_exit(), 2)
            self.assertIn("standard input and output must be a console", "".join(s.text()))
            self.assertEqual(s.read_file("out.txt"), b"")

    # A save clears the screen while the prompt's green is set: the blanks it
    # leaves, where the shell's prompt and the cursor come, are back in the
    # console's own colours (Wine shows them as the terminal's default), as
    # is the confirmation; Wine had painted all 1,950 of them green.
    def test_a_save_leaves_the_console_in_its_own_colours(self):
        with WineSession() as s:
            s.wait_ready()
            s.send("S")
            self.assertEqual(s.wait_for_exit(), 0)
            rows = parse_capture(s.tmux("capture-pane", "-p", "-e", "-N").stdout)[:25]
            self.assertEqual("".join(c[0] for c in rows[0]).rstrip(), SAVED + "QXS.BAT")
            # Every cell the pane holds, the confirmation's among them.
            self.assertEqual({(fg, bg) for row in rows for _, fg, bg in row}, {(39, 49)})

    def test_ctrl_c_ends_with_status_130_and_leaves_the_screen(self):
        with WineSession() as s:
            s.wait_ready()
            s.send("C-c")
            self.assertEqual(s.wait_for_exit(), 130)
            self.assertEqual(s.text()[1], START_TEXT[1])
            self.assertEqual(s.text()[21], START_TEXT[21])
            self.assertTrue(s.cursor_shown())


# Wine flushes a file with fsync in the program's own process: held there
# for a second, it keeps the save under way while Ctrl-C is typed. Only
# that process (wine-run execs Wine, which runs the program in its place):
# the console and the wineserver it starts go on as usual.
SLOW_SAVE = ("strace", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
             "inject=fsync:delay_enter=1000000")


class ControlKeysDuringASave(unittest.TestCase):
    def test_ctrl_c_waits_for_the_save_then_ends_with_status_130(self):
        if not shutil.which("strace"):
            self.skipTest("strace is not installed (scripts/install-deps installs it)")
        s = WineSession(runner=SLOW_SAVE)
        s.write_file("QXS.BAT", b"qx-terr b\r\n")
        with s:
            s.wait_ready()
            s.send("9", "S")  # the second once the first shows
            s.wait_for(lambda x: any(n.startswith("~CQ") for n in os.listdir(x.dir)),
                       what="the save under way")
            s.send("C-c")
            self.assertEqual(s.wait_for_exit(), 130)
            self.assertEqual(s.text()[0].rstrip(),
                             "Saved new configuration for QX-TERRAnov in QXS.BAT")
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr bz\r\n")
            self.assertEqual(os.listdir(s.dir), ["QXS.BAT"])


class Files(unittest.TestCase):
    def test_file_read_at_start_and_save_read_back_byte_for_byte(self):
        s = WineSession()
        s.write_file("QXS.BAT", b"qx-terr 2ze\r\nREM more\r\n")
        with s:
            s.wait_ready()
            self.assertEqual(s.text()[5][46:79], "C:\\QX-TERR\\FILES\\".ljust(33))
            self.assertEqual(s.text()[9][46:79], "EGA".ljust(33))
            s.send("5", "2", "S")
            self.assertEqual(s.wait_for_exit(), 0)
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr a9ez\r\n")
            self.assertEqual(s.text()[0].rstrip(),
                             "Saved new configuration for QX-TERRAnov in QXS.BAT")
            self.assertTrue(all(line.strip() == "" for line in s.text()[1:]))
            self.assertEqual(s.cursor(), (2, 1))
            self.assertEqual(sorted(os.listdir(s.dir)), ["QXS.BAT"])

    def test_name_entry_reads_that_file_and_saves_under_the_new_name(self):
        s = WineSession()
        s.write_file("AB-1.BAT", b"qx-terr b9\r\n")
        with s:
            s.wait_ready()
            s.send("1")
            s.wait_for_text(5, "████████")
            self.assertEqual(s.cursor(), (5, 47))
            self.assertTrue(s.cursor_shown())
            s.send("a", "b", "-", "1", "Enter")
            s.wait_for(lambda x: x.text()[4][46:55] == "AB-1     " and "B:" in x.text()[5],
                       what="new name and its file")
            self.assertEqual(s.text()[8][46:79], "9 pin Epson".ljust(33))
            s.send("1", "z", "z", "Escape")  # Esc keeps the name
            s.wait_for(lambda x: x.text()[4][46:55] == "AB-1     " and "SELECT" in x.text()[21],
                       what="old name back")
            s.send("6", "s")
            self.assertEqual(s.wait_for_exit(), 0)
            self.assertEqual(s.read_file("AB-1.BAT"), b"qx-terr b9e\r\n")
            self.assertEqual(sorted(os.listdir(s.dir)), ["AB-1.BAT"])

    def test_file_of_another_letter_case_is_read_and_replaced_under_its_name(self):
        s = WineSession()
        s.write_file("qxs.bat", b"qx-terr e\r\n")
        with s:
            s.wait_ready()
            self.assertEqual(s.text()[9][46:79], "EGA".ljust(33))
            s.send("7", "S")
            self.assertEqual(s.wait_for_exit(), 0)
            self.assertEqual(os.listdir(s.dir), ["qxs.bat"])
            self.assertEqual(s.read_file("qxs.bat"), b"qx-terr ed\r\n")

    # Wine finds a name in any case, but a folder on Linux may hold two
    # spellings of it: the one read (the first in byte order) is the one
    # written, and the other stays as it was.
    def test_of_two_spellings_the_file_read_is_the_file_written(self):
        s = WineSession()
        s.write_file("qxs.bat", b"qx-terr e\r\n")
        s.write_file("Qxs.Bat", b"qx-terr 9\r\n")
        with s:
            s.wait_ready()
            self.assertEqual(s.text()[8][46:79], "9 pin Epson".ljust(33))
            self.assertEqual(s.text()[9][46:79], "CGA".ljust(33))
            s.send("7", "S")
            self.assertEqual(s.wait_for_exit(), 0)
            self.assertEqual(sorted(os.listdir(s.dir)), ["Qxs.Bat", "qxs.bat"])
            self.assertEqual(s.read_file("Qxs.Bat"), b"qx-terr 9d\r\n")
            self.assertEqual(s.read_file("qxs.bat"), b"qx-terr e\r\n")

    # A pane one row taller than the screen, so that the line saying why,
    # which goes below the screen, scrolls nothing away.
    def test_unreadable_file_is_a_disk_error_that_stays_on_screen(self):
        s = WineSession(height=26)
        s.write_file("QXS.BAT", b"")
        with s:
            self.assertEqual(s.wait_for_exit(), 1)
            assert_disk_error_screen(self, s.text(),
                                     "configqx: cannot read QXS.BAT: No line to read")
            self.assertEqual(s.cursor(), (26, 1))

    # Windows opens COM1.BAT as the serial port COM1 (and NUL.BAT, CON.BAT...
    # as their devices): the name is refused before anything is opened.
    def test_a_device_name_is_a_disk_error_that_says_so(self):
        s = WineSession(height=26)
        with s:
            s.wait_ready()
            s.send("1")
            s.wait_for_text(5, "████████")
            s.send("C", "O", "M", "1", "Enter")
            self.assertEqual(s.wait_for_exit(), 1)
            self.assertIn("DISK ERROR", s.text()[22])
            self.assertEqual(s.text()[24].rstrip(),
                             "configqx: cannot read COM1.BAT: COM1 is a device, not a file")
            self.assertEqual(os.listdir(s.dir), [])

    def test_read_only_file_is_a_disk_error_and_stays_as_it_is(self):
        s = WineSession(height=26)
        s.write_file("QXS.BAT", b"qx-terr b\r\n")
        os.chmod(s.path("QXS.BAT"), 0o444)  # what Wine shows as the read-only attribute
        with s:
            s.wait_ready()
            s.send("9", "s")
            self.assertEqual(s.wait_for_exit(), 1)
            self.assertIn("DISK ERROR", s.text()[22])
            self.assertEqual(s.text()[24].rstrip(),
                             "configqx: cannot write QXS.BAT: Read-only file")
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr b\r\n")
            self.assertEqual(sorted(os.listdir(s.dir)), ["QXS.BAT"])


class Folder(unittest.TestCase):
    # Wine starts a program whose folder is deeper than MAX_PATH (260) in
    # its Windows folder instead (deeper still, near 350, Wine itself fails
    # before the program runs); the program must not work there.
    def test_a_folder_too_deep_to_start_in_is_refused_with_status_2(self):
        s = WineSession(height=30)
        deep = s.dir
        while len(deep) < 300:
            deep = os.path.join(deep, "folder-of-dos-files")
        os.makedirs(deep)
        with open(os.path.join(deep, "QXS.BAT"), "wb") as f:
            f.write(b"qx-terr b\r\n")
        s.dir = deep
        existed = os.path.exists(os.path.join(WINDOWS_FOLDER, "QXS.BAT"))
        with s:
            self.assertEqual(s.wait_for_exit(), 2)
            said = "".join(s.text())
            self.assertIn("configqx: will not work in the Windows folder C:\\windows", said)
            self.assertIn("QX-TERR.EXE", said)
        self.assertFalse(existed or os.path.exists(os.path.join(WINDOWS_FOLDER, "QXS.BAT")))


class WriteProtectedVolume(unittest.TestCase):
    """A FAT image mounted read-only, as a write-protected floppy."""

    def setUp(self):
        self.volume = FuseFat()
        self.addCleanup(self.volume.unmount)
        reason = self.volume.mount()
        if reason is None:
            with open(os.path.join(self.volume.dir, "QXS.BAT"), "wb") as f:
                f.write(b"qx-terr b\r\n")
            reason = self.volume.remount_read_only()
        if reason is not None:
            if IN_CI:
                self.fail("no FAT volume in CI: " + reason)
            self.skipTest("no FAT volume: " + reason)

    # Wine reports a read-only mount as access denied (a real write-protected
    # disk gives the error the unit tests name in words of their own): the
    # cause is the system's message for it, not the C library's words.
    def test_a_save_is_a_disk_error_in_windows_words_and_the_file_stays(self):
        s = WineSession(height=26, cwd=self.volume.dir)
        with s:
            s.wait_ready()
            self.assertEqual(s.text()[5][46:79], "B:".ljust(33))
            s.send("9", "s")
            self.assertEqual(s.wait_for_exit(), 1)
            self.assertIn("DISK ERROR", s.text()[22])
            self.assertRegex(s.text()[24], r"^configqx: cannot write QXS\.BAT: Access (is )?denied$")
        with open(os.path.join(self.volume.dir, "QXS.BAT"), "rb") as f:
            self.assertEqual(f.read(), b"qx-terr b\r\n")
        self.assertEqual(os.listdir(self.volume.dir), ["QXS.BAT"])


class FullFuseFatVolume(unittest.TestCase):
    """A FAT image that fusefat mounts, full to its last cluster, under a
    launcher file shorter or longer than the new line. Wine reports the
    volume's refusal of the temporary file's write as access denied: the line
    is then written in place, and lands there whole (Wine reads the start of
    a file to tell its type, after which fusefat would put a write on that
    handle elsewhere: the type is asked of a handle of its own)."""

    def test_the_write_in_place_is_taken_and_holds_the_new_line(self):
        for old, new in ((b"qx-terr b\r\n", b"qx-terr be\r\n"),
                         (b"qx-terr b19epzd\r\nREM the old file is longer\r\n",
                          b"qx-terr b19pzd\r\n")):
            with self.subTest(old=old):
                volume = FuseFat(files={"QXS.BAT": old})
                mounted_or_skip(self, volume)
                fill_up(os.path.join(volume.dir, "FILLER.DAT"))
                assert_full(self, volume.dir)
                s = WineSession(height=26, cwd=volume.dir)
                with s:
                    s.wait_ready()
                    s.send("6", "S")
                    self.assertEqual(s.wait_for_exit(), 0)
                    self.assertEqual(s.text()[0].rstrip(), SAVED + "QXS.BAT")
                    self.assertEqual(s.text()[24].strip(), "")
                with open(os.path.join(volume.dir, "QXS.BAT"), "rb") as f:
                    self.assertEqual(f.read(), new)
                self.assertEqual(sorted(os.listdir(volume.dir)), ["FILLER.DAT", "QXS.BAT"])
                volume.unmount()


class KernelFatVolume(unittest.TestCase):
    """A floppy image that the kernel's FAT driver mounts (through libguestfs),
    as a USB stick or a loop mount is: what the .exe saves there, DOS finds."""

    def test_saves_there_are_found_and_run_by_dos(self):
        volume = KernelFat([("", 1440, None)])
        mounted_or_skip(self, volume)
        s = WineSession(height=26, cwd=volume.dir)
        with s:
            s.wait_ready()
            s.send("6", "S")
            self.assertEqual(s.wait_for_exit(), 0)
        s = WineSession(height=26, cwd=volume.dir)
        with s:
            s.wait_ready()
            self.assertEqual(s.text()[9][46:79], "EGA".ljust(33))
            s.send("2", "9", "S")
            self.assertEqual(s.wait_for_exit(), 0)
            self.assertEqual(s.text()[0].rstrip(),
                             "Saved new configuration for QX-TERRAnov in QXS.BAT")
        self.assertEqual(os.listdir(volume.dir), ["QXS.BAT"])
        volume.detach()
        self.assertEqual(dos_names(volume.image()), [("QXS.BAT", "")])
        line = mtools("mtype", "-i", volume.image(), "::QXS.BAT")
        self.assertEqual(line, b"qx-terr 2ez\r\n")
        self.assertEqual(dos_run_tail(self, volume.image()), command_tail(line))


class CommandLine(unittest.TestCase):
    def test_version_and_usage_error(self):
        with WineSession(args="--version") as s:
            self.assertEqual(s.wait_for_exit(), 0)
            self.assertIn("1.01", "".join(s.text()))
            # The licence file the ZIP puts beside the program.
            self.assertIn("LICENSE.txt beside configqx.exe", "".join(s.text()))
        with WineSession(args="--frobnicate") as s:
            self.assertEqual(s.wait_for_exit(), 2)
            self.assertIn("--frobnicate", "".join(s.text()))

    # What the program writes to a file or pipe has the line ends of
    # Windows, whatever the text.
    def test_help_version_and_errors_are_written_with_cr_lf(self):
        for args, status, stream in (("--help", 0, "out"), ("--version", 0, "out"),
                                     ("--frobnicate", 2, "err")):
            with self.subTest(args=args):
                with WineSession(args=f"{args} > out.txt 2> err.txt") as s:
                    self.assertEqual(s.wait_for_exit(), status)
                    text = s.read_file(stream + ".txt")
                    lines = text.count(b"\n")
                    self.assertGreater(lines, 0)
                    self.assertEqual(text.count(b"\r\n"), lines, text)
                    self.assertEqual(text.count(b"\r"), lines, text)
                    self.assertTrue(text.endswith(b"\r\n"))


if __name__ == "__main__":
    unittest.main()
