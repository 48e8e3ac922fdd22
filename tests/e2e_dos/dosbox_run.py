"""Runs the DOS program in DOSBox, headless, with its keys fed by KEYFEED.COM.

Two machines run the cases: Debian's DOSBox 0.74 ("dosbox", by default) and
DOSBox-X, the WebAssembly build of the npm package "emulators" under Node
("dosbox-x", driven by dosbox_x/run.js); CONFIGQX_DOS_MACHINE names the one.
A case says what it needs (a processor, an adapter, a write-protected or a
full disk); where the machine cannot give it, the case is skipped, saying why.

DOSBox is started once for a whole `DosRun`, which holds one or more
sessions: each is one run of a program in a folder of its own (mounted as a
drive of its own), with the keys it is given, typed ahead or handed out as it
asks. KEYFEED saves the screen each time the program asks for a key and once
more when it has ended; the batch file records the ERRORLEVEL. All of it is
read back on the host once DOSBox has ended.
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# After this folder: its cases have names of their own, never those of e2e/.
sys.path.append(os.path.join(HERE, "..", "e2e"))

from screen_checks import SAVED, assert_disk_error_screen  # noqa: E402
from tmux_session import ANSI, CaseFolder  # noqa: E402

PROGRAM = os.path.abspath(os.environ.get("CONFIGQX_DOS_EXE")
                          or os.path.join(HERE, "..", "..", "build-dos", "CONFIGQX.EXE"))

# DOSBox runs as fast as it can; a run of a few sessions takes a second or two.
TIMEOUT = float(os.environ.get("CONFIGQX_DOSBOX_TIMEOUT", "30"))

DRIVER = os.path.join(HERE, "dosbox_x", "run.js")
# The file the batch file makes last, which tells DOSBox-X's driver it is done.
FINISHED = "FINISHED"
# The file the batch file makes before the first session starts.
STARTED = "STARTED"
# How dosbox_x/run.js ends.
DRIVER_FINISHED, DRIVER_CRASHED, DRIVER_TIMED_OUT = 0, 3, 4


class Machine:
    """What a DOSBox can give a case, and how it is started."""

    def __init__(self, name, title, cpus, adapters, write_protect, full_disk, keyboard):
        self.name, self.title = name, title
        self.keyboard = keyboard  # keys typed on its keyboard while a program runs
        self.cpus = cpus  # our processor names -> the cputype setting
        self.adapters = adapters  # None: any the configuration knows
        self.write_protect = write_protect
        # DOSBox 0.74's FAT image driver reports a write on a full disk as
        # complete, gives the file no cluster and puts the bytes over the root.
        self.full_disk = full_disk


MACHINES = {
    "dosbox": Machine("dosbox", "DOSBox 0.74",
                      {"386": "386", "486": "486_slow", "pentium": "pentium_slow"},
                      {"hercules", "cga", "tandy", "pcjr", "ega", "vgaonly", "svga_s3",
                       "svga_et3000", "svga_et4000", "svga_paradise", "vesa_nolfb",
                       "vesa_oldvbe"},
                      write_protect=False, full_disk=False, keyboard=False),
    "dosbox-x": Machine("dosbox-x", "DOSBox-X",
                        {c: c for c in ("8086", "8086_prefetch", "80186", "80186_prefetch",
                                        "286", "286_prefetch", "386", "486", "pentium")},
                        None, write_protect=True, full_disk=True, keyboard=True),
}


def current_machine():
    name = os.environ.get("CONFIGQX_DOS_MACHINE", "dosbox")
    if name not in MACHINES:
        raise AssertionError(f"CONFIGQX_DOS_MACHINE={name}: no such machine ({', '.join(MACHINES)})")
    return MACHINES[name]

# Drive letters for the sessions' folders (D: holds the harness, Z: is DOSBox's).
DRIVES = "CEFGHIJKLMNOPQRSTUVWXY"

# Code page 437 below 32 as the screen shows it; the rest as Python knows it.
LOW_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def glyph(byte):
    if byte < 32:
        return LOW_GLYPHS[byte]
    if byte == 127:
        return "⌂"
    return bytes([byte]).decode("cp437")


# Keys without a character, as the BIOS's INT 16h AH=10h gives them:
# (character, scan code). The grey cursor keys give character E0h.
SPECIAL_KEYS = {
    "Enter": (13, 0x1C), "Escape": (27, 0x01), "BSpace": (8, 0x0E), "Tab": (9, 0x0F),
    "Space": (32, 0x39),
    "C-h": (8, 0x23), "C-c": (3, 0x2E),
    # What the BIOS puts in the buffer for Ctrl-Break (DOSBox's DOS calls no
    # INT 23h for it: the host tests of the DOS build take that over).
    "C-Break": (0, 0),
    "Up": (0xE0, 0x48), "Down": (0xE0, 0x50), "Left": (0xE0, 0x4B), "Right": (0xE0, 0x4D),
    "Home": (0xE0, 0x47), "End": (0xE0, 0x4F), "PPage": (0xE0, 0x49), "NPage": (0xE0, 0x51),
    "IC": (0xE0, 0x52), "DC": (0xE0, 0x53),
    # The keypad's cursor keys (NumLock off) give character 0.
    "KP-Up": (0, 0x48), "KP-NPage": (0, 0x51), "KP-DC": (0, 0x53),
    "F11": (0, 0x85), "F12": (0, 0x86), "M-F1": (0, 0x68), "M-F10": (0, 0x71),
    "C-Left": (0xE0, 0x73),
}
SPECIAL_KEYS.update({f"F{n}": (0, 0x3A + n) for n in range(1, 11)})

# Scan codes of the characters of a US keyboard, unshifted and shifted.
KEY_ROWS = [(0x02, "1234567890-=", "!@#$%^&*()_+"), (0x10, "qwertyuiop[]", "QWERTYUIOP{}"),
            (0x1E, "asdfghjkl;'`", 'ASDFGHJKL:"~'), (0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?")]
SCAN_CODES = {" ": 0x39}
for first, plain, shifted in KEY_ROWS:
    for i, (a, b) in enumerate(zip(plain, shifted)):
        SCAN_CODES[a] = SCAN_CODES[b] = first + i
for first, plain, _ in KEY_ROWS:
    for i, a in enumerate(plain):
        if a.isalpha():
            SPECIAL_KEYS["M-" + a] = (0, first + i)  # Alt and a letter


# Keys typed on DOSBox-X's keyboard while the program waits ("typed:" and
# tmux's name in a session's keys): the emulator's key codes of each chord.
TYPED_KEYS = {"C-c": (341, 67), "C-Break": (341, 284)}
TYPED = "typed:"
# What KEYFEED reads as a key typed on the keyboard.
TYPED_KEY_WORD = b"\xff\xff"


def key_word(name):
    """A key as KEYFEED hands it out: tmux's name for it, or one character."""
    if name.startswith(TYPED):
        if name[len(TYPED):] not in TYPED_KEYS:
            raise ValueError(f"no such typed key: {name!r}")
        return TYPED_KEY_WORD
    if name in SPECIAL_KEYS:
        char, scan = SPECIAL_KEYS[name]
    elif len(name) == 1 and name in SCAN_CODES:
        char, scan = ord(name), SCAN_CODES[name]
    else:
        raise ValueError(f"no such key: {name!r}")
    return struct.pack("<BB", char, scan)


def skip_unless_machine_gives(cpu=None, adapter=None, feature=None, what=None):
    """Skips the case where the machine that runs the cases cannot give the
    processor, the adapter or the `feature` (Machine's, `what` in words)."""
    machine = current_machine()
    if cpu is not None and cpu not in machine.cpus:
        raise unittest.SkipTest(f"{machine.title} has no processor {cpu}")
    if adapter is not None and machine.adapters is not None and adapter not in machine.adapters:
        raise unittest.SkipTest(f"{machine.title} has no adapter {adapter}")
    if feature is not None and not getattr(machine, feature):
        raise unittest.SkipTest(f"{machine.title} cannot give {what}")


def require_dosbox(machine=None):
    """Skips where DOSBox, nasm or mtools is missing, except in CI."""
    machine = machine or current_machine()
    tools = ("dosbox", "nasm", "mcopy") if machine.name == "dosbox" else ("node", "nasm", "mcopy")
    missing = [tool for tool in tools if not shutil.which(tool)]
    if machine.name == "dosbox-x" and not os.path.isdir(
            os.path.join(HERE, "dosbox_x", "node_modules", "emulators")):
        missing.append("the npm package emulators (npm ci in tests/e2e_dos/dosbox_x)")
    if missing:
        why = ", ".join(missing) + " not installed (scripts/install-deps dos installs them)"
        if os.environ.get("CI"):
            raise AssertionError(why + "; CI runs every DOS case")
        raise unittest.SkipTest(why)


def assemble(source, target):
    subprocess.run(["nasm", "-f", "bin", "-o", target, os.path.join(HERE, source)], check=True)


class Screen:
    """A saved text screen: 25 rows of 80 cells, and the cursor."""

    # The cells' backgrounds as assert_screen compares them.
    black_backgrounds = (40,)

    def __init__(self, data):
        if len(data) != 4011:
            raise AssertionError(f"a screen file of {len(data)} bytes")
        self.chars = [[data[(r * 80 + c) * 2] for c in range(80)] for r in range(25)]
        self.attrs = [[data[(r * 80 + c) * 2 + 1] for c in range(80)] for r in range(25)]
        (column, row, _end_line, start_line, self.mode, self.page, self.function, port_61,
         last_row, self.columns, break_check) = data[4000:]
        self.break_on = bool(break_check)
        self.cursor = (row + 1, column + 1)
        self.cursor_shown = not start_line & 0x20
        self.speaker_on = bool(port_61 & 0x03)
        self.rows = last_row + 1

    def text(self):
        return ["".join(glyph(b) for b in row) for row in self.chars]

    def cells(self):
        """Rows of (glyph, foreground, background), colours as a terminal numbers them."""
        rows = []
        for chars, attrs in zip(self.chars, self.attrs):
            row = []
            for b, a in zip(chars, attrs):
                # Bit 7 is blinking or a bright background: not black either way.
                row.append((glyph(b), ANSI[a & 0x0F], ANSI[a >> 4] + 10))
            rows.append(row)
        return rows

    def __str__(self):
        return "\n".join(self.text())


def assert_quit_screen(test, screen):
    """What Quit leaves: a blank screen in colour 7, the cursor shown at the top
    left, the speaker off (as on every way out)."""
    test.assertEqual(screen.text(), [" " * 80] * 25)
    test.assertEqual({a for row in screen.attrs for a in row}, {0x07})
    test.assertEqual(screen.cursor, (1, 1))
    test.assertTrue(screen.cursor_shown)
    test.assertFalse(screen.speaker_on)


def assert_saved_screen(test, screen, name):
    """What a save leaves: the confirmation on row 1, the cursor on the line below."""
    test.assertEqual(screen.text(), [(SAVED + name).ljust(80)] + [" " * 80] * 24)
    test.assertEqual(screen.attrs[0][:len(SAVED + name)], [0x07] * len(SAVED + name))
    test.assertEqual(screen.cursor, (2, 1))
    test.assertTrue(screen.cursor_shown)
    test.assertFalse(screen.speaker_on)


def assert_disk_error_end(test, screen, cause):
    """DISK ERROR as the 25 rows show it once the program has ended. The line
    saying why goes below the frame, on row 25, and the line end after it, so
    that the DOS prompt comes below, scrolls the screen up one row: rows 2 to
    24 of the other builds' screen are rows 1 to 23, the cause row 24."""
    rows = screen.text()
    test.assertEqual(rows[24], " " * 80)
    test.assertEqual(screen.cursor, (25, 1))
    test.assertTrue(screen.cursor_shown)
    test.assertFalse(screen.speaker_on)
    assert_disk_error_screen(test, [None] + rows[:23] + [rows[23].rstrip()], cause)


class Session(CaseFolder):
    """One run of a program in its own folder, the current drive and directory."""

    def __init__(self, run, number, keys, ahead, program, mode, folder, old_keyboard, break_on,
                 dos_version):
        self.run, self.number = run, number
        self.dos_version = dos_version
        self.drive = DRIVES[number]
        self.drive_dir = os.path.join(run.root, "drive" + self.drive)
        os.mkdir(self.drive_dir)
        # The current directory: the drive's root, or a folder in it.
        self.folder = folder
        self.dir = os.path.join(self.drive_dir, folder) if folder else self.drive_dir
        if folder:
            os.mkdir(self.dir)
        self.work = os.path.join(run.root, "harness", f"S{number}")
        os.mkdir(self.work)
        self.program = program
        # DOS commands run just before the program, in its folder.
        self.setup = []
        self.image = None
        self.write_protected = False
        self.cdrom = False
        with open(os.path.join(self.work, "KEYS.BIN"), "wb") as f:
            f.write(b"".join(key_word(k) for k in keys))
        self.typed = [TYPED_KEYS[k[len(TYPED):]] for k in keys if k.startswith(TYPED)]
        if self.typed:
            run.need("keyboard", "a key typed on the keyboard while the program runs")
        if mode or old_keyboard or break_on is not None:
            setting = 0 if break_on is None else 1 + int(break_on)
            with open(os.path.join(self.work, "MODE.BIN"), "wb") as f:
                f.write(bytes(mode or (0xFF, 0)) + bytes([int(old_keyboard), setting]))
        if ahead:
            if len(ahead) > 15:
                raise ValueError("the BIOS keyboard buffer holds 15 keys")
            with open(os.path.join(self.work, "AHEAD.BIN"), "wb") as f:
                f.write(b"".join(key_word(k) for k in ahead))

    def use_floppy(self, files, read_only=(), write_protected=False, kilobytes=1440,
                   root_entries=None):
        """The session's drive is a FAT floppy image holding `files`, the names
        in `read_only` with the read-only attribute (mtools writes it);
        `write_protected` makes the drive refuse every write, as a floppy
        with its tab open does; `kilobytes` and `root_entries` size it."""
        if write_protected:
            self.run.need("write_protect", "a write-protected disk")
        # DOSBox 0.74 keeps one FAT sector buffer for all its FAT drives: a
        # write on one image can land in another's FAT.
        if self.run.machine.name == "dosbox" and any(s.image for s in self.run.sessions):
            raise ValueError("one floppy image to a DOSBox run")
        self.image = os.path.join(self.run.root, f"floppy{self.number}.img")
        self.write_protected = write_protected
        command = ["mkfs.vfat", "-C", "-n", "QXDISK"]
        if root_entries:
            command += ["-r", str(root_entries)]
        subprocess.run(command + [self.image, str(kilobytes)], check=True, capture_output=True)
        for name, data in files.items():
            source = os.path.join(self.run.root, "upload")
            with open(source, "wb") as f:
                f.write(data)
            mtools("mcopy", "-i", self.image, source, "::" + name)
        for name in read_only:
            mtools("mattrib", "-i", self.image, "+r", "::" + name)

    def cd(self):
        return "CD \\" + (self.folder or "")

    def use_cdrom(self):
        """The session's folder is mounted as a CD-ROM drive: DOS may read it, not write it."""
        self.cdrom = True

    def floppy_files(self):
        out = mtools("mdir", "-i", self.image, "-b", "::/").decode("ascii")
        return sorted(line.rsplit("/", 1)[-1] for line in out.split("\n") if line.strip())

    def floppy_checked(self):
        """fsck.vfat's word on the image, which it leaves as it is: "" when clean."""
        done = subprocess.run(["fsck.vfat", "-n", self.image], capture_output=True, text=True)
        return "" if done.returncode == 0 else done.stdout + done.stderr

    def floppy_read(self, name):
        return mtools("mtype", "-i", self.image, "::" + name)

    def fill_floppy(self, leave=0, on_any_machine=False):
        """Fills the image's free space with one file, FILLER.BIN, but for
        `leave` bytes or less (the disk is full for a file needing more).
        `on_any_machine`: also where DOSBox's driver lies about a full disk,
        for the program asks DOS for the room before it writes."""
        if not on_any_machine:
            self.run.need("full_disk", "a full disk")
        info = mtools("minfo", "-i", self.image, "::").decode("ascii")
        cluster = (int(info.split("sector size:")[1].split()[0])
                   * int(info.split("cluster size:")[1].split()[0]))
        free = int(mtools("mdir", "-i", self.image, "::/").decode("ascii")
                   .split("bytes free")[0].split("\n")[-1].replace(" ", ""))
        size = free - leave // cluster * cluster
        source = os.path.join(self.run.root, "upload")
        with open(source, "wb") as f:
            f.write(bytes(size))
        mtools("mcopy", "-i", self.image, source, "::FILLER.BIN")

    def fill_root(self, on_any_machine=False):
        """Fills each free entry of the image's root folder with an empty file
        (`on_any_machine` as for fill_floppy)."""
        if not on_any_machine:
            self.run.need("full_disk", "a full disk")
        info = mtools("minfo", "-i", self.image, "::").decode("ascii")
        entries = int(info.split("max available root directory slots:")[1].split()[0])
        source = os.path.join(self.run.root, "upload")
        open(source, "wb").close()
        # Until mtools finds no entry: the volume label and hidden files
        # take entries that mdir does not list.
        made = 0
        while subprocess.run(["mcopy", "-i", self.image, source, f"::F{made:07d}.TXT"],
                             capture_output=True,
                             env=dict(os.environ, MTOOLS_SKIP_CHECK="1")).returncode == 0:
            made += 1
            if made > entries:
                raise AssertionError(f"{made} files in a root folder of {entries} entries")

    # --- what the run left --------------------------------------------------

    def _file(self, name):
        try:
            with open(os.path.join(self.work, name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    @property
    def screens(self):
        """The screens at each request for a key, in order."""
        found, n = [], 0
        while (data := self._file(f"SCR{n:03d}.BIN")) is not None:
            found.append(Screen(data))
            n += 1
        return found

    @property
    def end(self):
        """The screen the program left when it ended."""
        data = self._file("END.BIN")
        if data is None:
            raise AssertionError(f"session {self.number}: no screen after the end\n"
                                 + self.run.report())
        return Screen(data)

    def _done(self):
        data = self._file("DONE.BIN")
        if data is None:
            raise AssertionError(f"session {self.number}: KEYFEED did not finish\n"
                                 + self.run.report())
        return data

    @property
    def ran_out_of_keys(self):
        """True when the program asked for a key after the last one (it was then ended)."""
        return self._done()[2] == 1

    @property
    def errorlevel(self):
        """The ERRORLEVEL the batch file saw after the program, or a failure saying why not."""
        done = self._done()
        if done[5]:
            raise AssertionError(f"the program could not be started: DOS error {done[6]}")
        if done[2]:
            raise AssertionError("the program asked for a key after the last one:\n"
                                 + str(self.screens[-1]))
        level = self._file("LEVEL.TXT")
        if level is None:
            raise AssertionError("the batch file recorded no ERRORLEVEL\n" + self.run.report())
        return int(level.decode("ascii").split()[0])

    @property
    def vectors_left_changed(self):
        done = self._done()
        return list(done[9:9 + done[8]])

    def files(self):
        """The names in the session's folder (or on its floppy)."""
        if self.image:
            return self.floppy_files()
        return sorted(os.listdir(self.dir))


def mtools(*command):
    """An mtools command on a floppy image; its output as bytes."""
    return subprocess.run(command, check=True, capture_output=True,
                          env=dict(os.environ, MTOOLS_SKIP_CHECK="1")).stdout


class DosRun:
    """One start of DOSBox that runs its sessions one after the other."""

    def __init__(self, machine="svga_s3", cpu=None):
        """`machine` is DOSBox's adapter: "hercules" for a monochrome one;
        `cpu` the processor ("8086", "80186", "286", "386", "486", "pentium",
        or DOSBox-X's "..._prefetch" forms): a case the machine that runs
        the cases cannot give is skipped."""
        self.machine = current_machine()
        require_dosbox(self.machine)
        skip_unless_machine_gives(cpu=cpu, adapter=machine)
        self.adapter = machine
        self.cpu = cpu
        self.attempts = []
        # The harness's own tests: a crash for DOSBox-X's driver to make at
        # each start, "before-start" or "after-start" (see dosbox_x/run.js).
        self.planted_crashes = []
        self.root = tempfile.mkdtemp(prefix="configqx-dos-")
        self.harness = os.path.join(self.root, "harness")
        os.mkdir(self.harness)
        os.mkdir(os.path.join(self.root, "home"))
        self.sessions = []
        self.prompt_keys = None
        self.output = ""
        self.finished = False

    def session(self, keys=(), ahead=(), program=None, mode=None, folder=None,
                old_keyboard=False, break_on=None, dos_version=None):
        """A run of the program (by default CONFIGQX.EXE) on a fresh drive, in
        its root or in `folder` there; `mode`, a video mode and font (see
        keyfeed.asm), is set before it, `old_keyboard` makes the BIOS data say
        that the keyboard's BIOS has no AH=10h, `break_on` sets BREAK, and
        `dos_version` (major, minor) is the version DOS reports (VER SET). A
        key "typed:" and a name of TYPED_KEYS is typed on the keyboard once
        the program waits for it."""
        s = Session(self, len(self.sessions), keys, ahead, program, mode, folder, old_keyboard,
                    break_on, dos_version)
        self.sessions.append(s)
        return s

    def need(self, feature, what):
        """Skips the case where this machine cannot give `what`."""
        skip_unless_machine_gives(feature=feature, what=what)

    def then_type_at_prompt(self, session, text):
        """After the last session, `text` and Enter are typed at the DOS prompt
        in that session's folder, and then EXIT."""
        if self.machine.name != "dosbox":
            # Its shell reads and drops what waits in the keyboard buffer once
            # a command has run, so the line that ends the run never comes.
            raise unittest.SkipTest(f"{self.machine.title} drops the keys typed ahead at its"
                                    " prompt after the first command")
        self.prompt_session, self.prompt_keys = session, list(text) + ["Enter"]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def add_tool(self, source, name, folder=None):
        """Assembles one of our DOS tools into the harness (or another) folder."""
        assemble(source, os.path.join(folder or self.harness, name))

    def finish_line(self):
        """How the batch file ends DOSBox: DOSBox 0.74 ends with its shell;
        DOSBox-X's WebAssembly build runs on, so its driver waits for a file."""
        return "EXIT" if self.machine.name == "dosbox" else "D:\\F"

    def clear_line(self):
        """A blank screen before each session (see clear.asm)."""
        return "CLS" if self.machine.name == "dosbox" else "D:\\CLEAR.COM"

    def batch(self):
        lines = ["@ECHO OFF", f"ECHO.>D:\\{STARTED}"]
        for s in self.sessions:
            work = f"D:\\S{s.number}"
            program = s.program or "D:\\CONFIGQX.EXE"
            lines += [self.clear_line(), f"{s.drive}:", s.cd()]
            if s.dos_version:
                lines.append("VER SET %d %d" % s.dos_version)
            lines += s.setup
            lines.append(f"D:\\KEYFEED.COM {work} {program}")
            if s.dos_version:
                lines.append("VER SET 5 0")  # DOSBox's own
            # The exact ERRORLEVEL: the first IF ERRORLEVEL n (n or more) that
            # holds, from 255 down. (A redirection on an IF line would make
            # its file whether the IF holds or not.)
            lines += [f"IF ERRORLEVEL {n} GOTO L{s.number}_{n}" for n in range(255, -1, -1)]
            for n in range(256):
                lines += [f":L{s.number}_{n}", f"ECHO {n} >{work}\\LEVEL.TXT",
                          f"GOTO E{s.number}"]
            lines.append(f":E{s.number}")
        if self.prompt_keys is None:
            lines.append(self.finish_line())
        else:
            # The batch file ends; the keys wait for the prompt that follows.
            s = self.prompt_session
            ending = list(self.finish_line()) + ["Enter"]
            with open(os.path.join(self.harness, "PROMPT", "AHEAD.BIN"), "wb") as f:
                f.write(b"".join(key_word(k) for k in self.prompt_keys + ending))
            lines += [self.clear_line(), f"{s.drive}:", s.cd(), "D:\\KEYFEED.COM D:\\PROMPT"]
        return "\r\n".join(lines) + "\r\n"

    def config(self):
        # DOSBox-X sees the run's folder as its own home: paths in it are relative.
        def where(path):
            return f'"{path}"' if self.machine.name == "dosbox" else os.path.relpath(path, self.root)

        mounts = [f"mount d {where(self.harness)}"]
        for s in self.sessions:
            if s.image:
                mounts.append(f"imgmount {s.drive} {where(s.image)} -t floppy"
                              + (" -ro" if s.write_protected else ""))
            else:
                mounts.append(f"mount {s.drive} {where(s.drive_dir)}"
                              + (" -t cdrom" if s.cdrom else ""))
        cputype = self.machine.cpus[self.cpu] if self.cpu else "auto"
        return f"""[sdl]
fullscreen=false
output=surface
[dosbox]
machine={self.adapter}
memsize=4
captures={where(self.root)}
[cpu]
core=normal
cputype={cputype}
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=false
ems=false
umb=false
keyboardlayout=none
[autoexec]
{chr(10).join(mounts)}
D:\\RUN.BAT
"""

    def start(self):
        """Runs DOSBox to its end; a run that does not end in time fails. A
        crash of DOSBox-X's WebAssembly core before the first session began
        is the emulator's and not ours: the run is made once more."""
        if any(s.program is None for s in self.sessions):
            if not os.path.exists(PROGRAM):
                raise AssertionError(f"{PROGRAM} is missing: make dos builds it")
            shutil.copy(PROGRAM, os.path.join(self.harness, "CONFIGQX.EXE"))
        self.add_tool("keyfeed.asm", "KEYFEED.COM")
        self.add_tool("clear.asm", "CLEAR.COM")
        if self.prompt_keys is not None:
            os.mkdir(os.path.join(self.harness, "PROMPT"))
        with open(os.path.join(self.harness, "RUN.BAT"), "w", newline="") as f:
            f.write(self.batch())
        typing = {f"harness/S{s.number}": s.typed for s in self.sessions if s.typed}
        if typing:
            with open(os.path.join(self.root, "typing.json"), "w") as f:
                json.dump(typing, f)
        with open(os.path.join(self.harness, "F.BAT"), "w", newline="") as f:
            f.write(f"@ECHO.>D:\\{FINISHED}\r\n")
        conf = os.path.join(self.root, "dosbox.conf")
        with open(conf, "w") as f:
            f.write(self.config())
        if self.machine.name == "dosbox-x":
            return self._start_dosbox_x()
        env = dict(os.environ, HOME=os.path.join(self.root, "home"), SDL_VIDEODRIVER="dummy",
                   SDL_AUDIODRIVER="dummy")
        try:
            done = subprocess.run(["dosbox", "-conf", conf, "-noconsole"], env=env,
                                  capture_output=True, text=True, errors="replace",
                                  timeout=TIMEOUT, cwd=self.root)
            self.output = done.stdout + done.stderr
        except subprocess.TimeoutExpired as e:
            out = e.stdout or b""
            self.output = out.decode(errors="replace") if isinstance(out, bytes) else out
            raise AssertionError(f"DOSBox did not end within {TIMEOUT:.0f} s\n" + self.report())
        self.finished = True
        return self

    def _start_dosbox_x(self):
        # The driver replaces the run's folder with what DOS left: the first
        # start's files are kept to start again from.
        pristine = os.path.join(tempfile.mkdtemp(prefix="configqx-dosx-"), "run")
        shutil.copytree(self.root, pristine, symlinks=True)
        try:
            for attempt in (1, 2):
                if attempt == 2:
                    shutil.rmtree(self.root)
                    shutil.copytree(pristine, self.root, symlinks=True)
                planted = self.planted_crashes[attempt - 1:attempt]
                status, self.output = self._drive_dosbox_x(planted[0] if planted else "")
                began = os.path.exists(os.path.join(self.harness, STARTED))
                if status == DRIVER_FINISHED:
                    self.attempts.append("finished")
                    break
                what = {DRIVER_CRASHED: "crashed", DRIVER_TIMED_OUT: "did not finish"}.get(
                    status)
                if what is None:  # the driver itself failed (Node, the package)
                    raise AssertionError(f"the DOSBox-X driver ended with status {status}\n"
                                         + self.report())
                if began:
                    self.attempts.append(f"{what} after the first session began")
                    raise AssertionError(f"DOSBox-X {what} while our program ran: a failure\n"
                                         + self.report())
                self.attempts.append("the emulator's crash before the first session began")
                # Said in the test's log, whichever way the second start goes.
                print(f"DOSBox-X start {attempt}: the WebAssembly core failed before the first"
                      " session began (not our program's fault)"
                      + ("; starting it once more" if attempt == 1 else "; given up"),
                      file=sys.stderr)
            else:
                raise AssertionError("DOSBox-X failed twice before the first session began\n"
                                     + self.report())
        finally:
            shutil.rmtree(os.path.dirname(pristine), ignore_errors=True)
        self.finished = True
        return self

    def _drive_dosbox_x(self, planted_crash):
        command = ["node", DRIVER, self.root, "%g" % TIMEOUT, "harness/" + FINISHED]
        env = dict(os.environ, CONFIGQX_PLANTED_CRASH=planted_crash)
        try:
            done = subprocess.run(command, capture_output=True, text=True, errors="replace",
                                  timeout=TIMEOUT + 30, cwd=os.path.dirname(DRIVER), env=env)
        except subprocess.TimeoutExpired:
            # Stuck where its own timer cannot end it: nothing came back to
            # say whether our program had begun, so it is not taken for a crash.
            raise AssertionError(f"the DOSBox-X driver did not end within {TIMEOUT + 30:.0f} s")
        return done.returncode, done.stdout + done.stderr

    def report(self):
        """What a failure shows: DOSBox's output and each session's last screen."""
        said = self.output.strip().split("\n")
        if len(said) > 40:  # a program gone astray makes DOSBox say much
            said = said[:20] + [f"... ({len(said) - 40} lines)"] + said[-20:]
        parts = ["DOSBox said:", *said]
        for s in self.sessions:
            shots = s.screens
            parts.append(f"session {s.number}: {len(shots)} key requests")
            if shots:
                parts.append(str(shots[-1]))
        return "\n".join(parts)
