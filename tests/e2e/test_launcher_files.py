import os
import unittest

from screen_checks import START_TEXT, assert_disk_error_screen
from tmux_session import Session


class LauncherFiles(unittest.TestCase):
    def test_file_present_at_start_save_and_exit_status(self):
        s = Session()
        s.write_file("QXS.BAT", b"qx-terr 2ze\r\nREM more\r\n")
        with s:
            s.wait_ready()
            text = s.text()
            self.assertEqual(text[5][46:79], "C:\\QX-TERR\\FILES\\".ljust(33))
            self.assertEqual(text[9][46:79], "EGA".ljust(33))
            self.assertEqual(text[12][46:79], "ON".ljust(33))
            s.send("5", "2", "S")
            self.assertEqual(s.wait_for_exit(), 0)
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr a9ez\r\n")
            text = s.text()
            self.assertEqual(text[0].rstrip(), "Saved new configuration for QX-TERRAnov in QXS.BAT")
            self.assertTrue(all(line.strip() == "" for line in text[1:]))
            self.assertEqual(sorted(os.listdir(s.dir)), ["QXS.BAT"])

    # A pane one row taller than the screen, so that the line saying why,
    # which goes below the screen, scrolls nothing away.
    def test_zero_byte_file_is_a_disk_error_that_stays_on_screen(self):
        s = Session(height=26)
        s.write_file("QXS.BAT", b"")
        with s:
            self.assertEqual(s.wait_for_exit(), 1)
            text = s.text()
            self.assertEqual(text[0], START_TEXT[0])
            # Below the frame, after the screen was restored: why.
            assert_disk_error_screen(self, text, "configqx: cannot read QXS.BAT: No line to read")
            # The prompt goes below the frame and that line, not over them.
            self.assertEqual(s.cursor(), (26, 1))
            self.assertEqual(s.read_file("QXS.BAT"), b"")

    def test_read_only_file_is_a_disk_error_and_stays_as_it_is(self):
        s = Session(height=26)
        s.write_file("QXS.BAT", b"qx-terr b\r\n")
        os.chmod(s.path("QXS.BAT"), 0o444)
        with s:
            s.wait_ready()
            s.send("9", "s")
            self.assertEqual(s.wait_for_exit(), 1)
            self.assertIn("DISK ERROR", s.text()[22])
            self.assertIn("<S>  Save above configuration and quit", s.text()[14])
            self.assertEqual(s.text()[24], "configqx: cannot write QXS.BAT: Read-only file")
            self.assertEqual(s.read_file("QXS.BAT"), b"qx-terr b\r\n")
            self.assertEqual(sorted(os.listdir(s.dir)), ["QXS.BAT"])


if __name__ == "__main__":
    unittest.main()
