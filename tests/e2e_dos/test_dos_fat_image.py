"""The launcher file that the DOS program saves on a FAT floppy image (which
DOSBox's own FAT driver mounts) is found by DOS under its 8.3 name: typed at
the prompt, it starts QX-TERR with the switches."""

import os
import unittest

from dosbox_run import DosRun, assemble


class SavedOnAFloppyImage(unittest.TestCase):
    def test_the_saved_file_typed_at_the_prompt_starts_qx_terr(self):
        with DosRun() as run:
            stand_in = os.path.join(run.root, "QX-TERR.COM")
            assemble("qxterr.asm", stand_in)
            with open(stand_in, "rb") as f:
                program = f.read()
            s = run.session(keys=["2", "9", "S"])
            s.use_floppy({"QX-TERR.COM": program, "QXS.BAT": b"qx-terr e\r\n"})
            run.then_type_at_prompt(s, "QXS")
            run.start()
            self.assertEqual(s.errorlevel, 0)
            self.assertEqual(s.floppy_read("QXS.BAT"), b"qx-terr 2ez\r\n")
            # The command tail: its length, the blank, the switches, CR.
            self.assertEqual(s.floppy_read("TAIL.BIN"), b"\x04 2ez\r")
            self.assertEqual(s.files(), ["QX-TERR.COM", "QXS.BAT", "TAIL.BIN"])
            self.assertEqual(s.floppy_checked(), "")


if __name__ == "__main__":
    unittest.main()
