"""The FreeDOS package CONFIGQX.ZIP: its layout as FreeDOS's package tools
install it, and the program installed from it, found on the PATH, working in
the QX-TERR folder. FreeDOS's own installer (FDNPKG, FDINST) is no Debian
package and cannot run here: the package is unpacked into C:\\FDOS as it
unpacks one, every entry at its path below the DOS folder."""

import io
import os
import re
import struct
import unittest
import zipfile

from dosbox_run import PROGRAM, DosRun, assert_saved_screen

PACKAGE = os.path.join(os.path.dirname(PROGRAM), "CONFIGQX.ZIP")
DOS_ZIP = os.path.join(os.path.dirname(PROGRAM), "configqx-{}-dos.zip")
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# The fields of an LSM file, in their order.
LSM_FIELDS = ["Title", "Version", "Entered-date", "Description", "Keywords", "Author",
              "Maintained-by", "Primary-site", "Platforms", "Copying-policy"]
EIGHT_THREE = re.compile(r"^[A-Z0-9_~-]{1,8}(\.[A-Z0-9_~-]{1,3})?$")


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as f:
        return re.search(r"project\(configqx VERSION (\S+)", f.read()).group(1)


class PathRun(DosRun):
    """A DOSBox run whose PATH is FreeDOS's program folder, C:\\FDOS\\BIN, and DOSBox's Z:."""

    def batch(self):
        return super().batch().replace("@ECHO OFF\r\n", "@ECHO OFF\r\nSET PATH=C:\\FDOS\\BIN;Z:\\\r\n", 1)


class FreeDosPackage(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(PACKAGE):
            raise AssertionError(f"{PACKAGE} is missing: make dos builds it")
        self.package = zipfile.ZipFile(PACKAGE)
        self.addCleanup(self.package.close)

    def test_layout_and_metadata(self):
        self.assertEqual(sorted(self.package.namelist()), [
            "APPINFO/CONFIGQX.LSM", "BIN/CONFIGQX.EXE", "DOC/CONFIGQX/LICENSE.TXT",
            "DOC/CONFIGQX/README.TXT", "SOURCE/CONFIGQX/SOURCES.ZIP"])
        for name in self.package.namelist():
            for part in name.split("/"):
                self.assertRegex(part, EIGHT_THREE, f"{name} is no 8.3 path")
        # The program and texts are the very ones of the DOS ZIP.
        with open(PROGRAM, "rb") as f:
            self.assertEqual(self.package.read("BIN/CONFIGQX.EXE"), f.read())
        with zipfile.ZipFile(DOS_ZIP.format(project_version())) as dos_zip:
            for text in ("README.TXT", "LICENSE.TXT"):
                self.assertEqual(self.package.read("DOC/CONFIGQX/" + text), dos_zip.read(text))

        # The memory the README says the program needs is what DOS gives it:
        # its image and the minimum the EXE header asks for, with the 256-byte PSP.
        exe = self.package.read("BIN/CONFIGQX.EXE")
        last_page, pages, _, header_paragraphs, min_paragraphs = struct.unpack_from("<5H", exe, 2)
        image = (pages - 1) * 512 + (last_page or 512) - header_paragraphs * 16
        needed = image + min_paragraphs * 16 + 256
        readme = self.package.read("DOC/CONFIGQX/README.TXT").decode("cp437")
        said = re.search(r"(\d+) KB of free memory", readme)
        self.assertIsNotNone(said, "the README does not say how much memory it needs")
        self.assertEqual(int(said.group(1)), round(needed / 1024), f"it needs {needed} bytes")

        lsm = self.package.read("APPINFO/CONFIGQX.LSM")
        self.assertTrue(lsm.endswith(b"\r\n"))
        self.assertEqual(lsm.count(b"\r\n"), lsm.count(b"\n"))
        lines = lsm.decode("ascii").split("\r\n")[:-1]
        self.assertEqual((lines[0], lines[-1]), ("Begin3", "End"))
        fields = [line.split(":", 1) for line in lines[1:-1]]
        self.assertEqual([name for name, _ in fields], LSM_FIELDS)
        values = {name: value.strip() for name, value in fields}
        self.assertTrue(all(values.values()), values)
        self.assertEqual(values["Title"], "configqx")
        self.assertEqual(values["Version"], project_version())
        self.assertRegex(values["Entered-date"], r"^\d{4}-\d\d-\d\d$")
        with open(os.path.join(SOURCE_DIR, "LICENSE")) as f:
            self.assertEqual(values["Copying-policy"], f.readline().strip())

        # The sources, in the names they have, as one ZIP that builds on a host.
        with zipfile.ZipFile(io.BytesIO(self.package.read("SOURCE/CONFIGQX/SOURCES.ZIP"))) as src:
            names = set(src.namelist())
        for needed in ("CMakeLists.txt", "LICENSE", "src/main.cpp", "src/dos/start.asm",
                       "scripts/freedos-package", "packaging/CONFIGQX.LSM.in"):
            self.assertTrue("configqx/" + needed in names, f"the sources lack {needed}")
        self.assertFalse([n for n in names if "/build" in n or "__pycache__" in n])

    def test_installed_program_runs_from_the_path_and_saves_in_the_current_folder(self):
        with PathRun() as run:
            save = run.session(keys=["6", "S"], program="Z:\\COMMAND.COM /C CONFIGQX",
                               folder="QX-TERR")
            version = run.session(program="Z:\\COMMAND.COM /C CONFIGQX --version")
            dos_folder = os.path.join(save.drive_dir, "FDOS")
            self.package.extractall(dos_folder)
            save.write_file("QX-TERR.EXE", b"MZ")
            run.start()
            self.assertEqual(save.read_file("QXS.BAT"), b"qx-terr e\r\n")
            assert_saved_screen(self, save.end, "QXS.BAT")
            self.assertEqual(save.files(), ["QX-TERR.EXE", "QXS.BAT"])
            self.assertEqual(sorted(os.listdir(os.path.join(dos_folder, "BIN"))), ["CONFIGQX.EXE"])
            # --version names where the package put the licence. (Its first
            # line is not looked for: DOSBox-X's screen loses the top row.)
            shown = "\n".join(line.rstrip() for line in version.end.text())
            self.assertIn("\nMIT License: see LICENSE.TXT beside CONFIGQX.EXE, or in "
                          "%DOSDIR%\\DOC\\CONFIGQX.\n", shown)
            self.assertIn("DOC/CONFIGQX/LICENSE.TXT", self.package.namelist())


if __name__ == "__main__":
    unittest.main()
