#!/usr/bin/env python3
"""Benchmarks of the real configqx binary on a pty, each beside its floor
measured in the same run, printed as one table and written with the date
into bench/README.md.

Run with `make bench` (builds the release binary first), or
    python3 bench/run.py [path/to/configqx]
Bytes are counted from what the program really writes to its terminal.
"""

import datetime
import fcntl
import os
import platform
import re
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

import vt_floor

HERE = os.path.dirname(os.path.abspath(__file__))
BINARY = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                         os.path.join(HERE, "..", "build-release", "configqx"))
ENV = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
       "PATH": "/usr/bin:/bin"}
RUNS = 9          # a figure that varies is the median of this many runs
RELOAD_RUNS = 15  # the 1 GiB reload, interleaved with cat
README = os.path.join(HERE, "README.md")
LAST_GLYPH = "╝".encode()  # the bottom-right corner is painted last


class PtyProgram:
    """A program on the slave side of a fresh 80x25 pty."""

    def __init__(self, argv, cwd):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.started = time.perf_counter()
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd,
                                     env=ENV, start_new_session=True,
                                     preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)

    def read_until(self, predicate, timeout=5.0):
        data = b""
        deadline = time.perf_counter() + timeout
        while not predicate(data):
            left = deadline - time.perf_counter()
            if left <= 0:
                raise RuntimeError(f"timed out, got {len(data)} bytes")
            r, _, _ = select.select([self.master], [], [], left)
            if r:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                data += chunk
        return data

    def read_idle(self, idle=0.05, first_timeout=2.0):
        """Everything written in answer to the last key: until quiet."""
        data = b""
        timeout = first_timeout
        while True:
            r, _, _ = select.select([self.master], [], [], timeout)
            if not r:
                return data
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return data
            if not chunk:
                return data
            data += chunk
            timeout = idle

    def send(self, data):
        os.write(self.master, data)

    def peak_memory_kib(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return -1

    def close(self):
        try:
            self.proc.kill()
        except ProcessLookupError:
            pass
        self.proc.wait()
        os.close(self.master)


def start_screen(cwd, binary=None):
    p = PtyProgram([binary or BINARY], cwd)
    data = p.read_until(lambda d: LAST_GLYPH in d)
    return p, data


def median_min_max(values):
    return statistics.median(values), min(values), max(values)


class Answers:
    """The program's answers on one pty, followed on a terminal of its own,
    each beside the floor from the screen before to the screen after."""

    def __init__(self, cwd):
        self.p, first = start_screen(cwd)
        first += self.p.read_idle(first_timeout=0.1)
        self.screen = vt_floor.Terminal()
        self.screen.feed(first)
        self.first = (len(first), vt_floor.start_floor(self.screen))

    def key(self, data, idle=0.05):
        self.p.send(data)
        answer = self.p.read_idle(idle=idle)
        before = self.screen.copy()
        self.screen.feed(answer)
        return len(answer), vt_floor.floor(before, self.screen)

    def end(self, data):
        """The last answer, once the program has ended."""
        before = self.screen.copy()
        self.p.send(data)
        answer = self.p.read_idle()
        self.p.proc.wait(timeout=5)
        self.screen.feed(answer)
        return len(answer), vt_floor.end_floor(before, before.modes)

    def close(self):
        self.p.close()


def byte_rows(work):
    rows = []
    a = Answers(work)
    rows.append(("bytes: start-up screen", *a.first, "goal <= 2000"))
    per_key, per_key_floor, total, floor_total = [], [], 0, 0
    for key in "7892222563":
        n, f = a.key(key.encode())
        per_key.append(f"{key}:{n}")
        per_key_floor.append(f"{key}:{f}")
        total += n
        floor_total += f
    rows.append(("bytes: keys 7 8 9 2 2 2 2 5 6 3", " ".join(per_key), " ".join(per_key_floor),
                 ""))
    rows.append(("bytes: those keys in all", total, floor_total, "goal <= 310"))
    a.key(b"H")
    rows.append(("bytes: help page turn (1 to 2)", *a.key(b"h"), ""))
    a.key(b"\x1b", idle=0.2)
    a.key(b"1")
    rows.append(("bytes: one character in the name field", *a.key(b"A"), "goal <= 2"))
    rows.append(("bytes: Backspace in the name field", *a.key(b"\x7f"), "goal <= 6"))
    a.key(b"\x1b", idle=0.2)
    rows.append(("bytes: Quit", *a.end(b"q"), "goal <= 32"))
    a.close()
    return rows


def stripped_size(path, work):
    out = os.path.join(work, os.path.basename(path) + ".stripped")
    subprocess.run(["strip", "-o", out, path], check=True)
    return os.path.getsize(out)


def time_rows(work, one_byte):
    rows = []
    # Start to first complete screen against the one-byte program.
    ours, base = [], []
    for _ in range(RUNS):
        b = PtyProgram([one_byte], work)
        b.read_until(lambda d: len(d) >= 1)
        base.append((time.perf_counter() - b.started) * 1000)
        b.close()
        p, _ = start_screen(work)
        ours.append((time.perf_counter() - p.started) * 1000)
        p.close()
    m, lo, hi = median_min_max(ours)
    bm, blo, bhi = median_min_max(base)
    rows.append(("start to screen, ms (median min max)", f"{m:.2f} {lo:.2f} {hi:.2f}",
                 f"{bm:.2f} {blo:.2f} {bhi:.2f}", f"{m - bm:.2f} beyond the floor, goal <= 1"))

    # Key to painted answer, and the lone Esc.
    p, _ = start_screen(work)
    p.read_idle(first_timeout=0.1)
    latencies = []
    for _ in range(40):
        sent = time.perf_counter()
        p.send(b"7")
        p.read_until(lambda d: len(d) > 0)
        latencies.append((time.perf_counter() - sent) * 1000)
        p.read_idle(idle=0.01, first_timeout=0.01)
    m, lo, hi = median_min_max(latencies)
    rows.append(("key to paint, ms (median min max)", f"{m:.3f} {lo:.3f} {hi:.3f}", "",
                 "goal < 1"))
    escs = []
    for _ in range(RUNS):
        p.send(b"1")
        p.read_idle()
        sent = time.perf_counter()
        p.send(b"\x1b")
        p.read_until(lambda d: b"QXS" in d)
        escs.append((time.perf_counter() - sent) * 1000)
        p.read_idle(idle=0.02)
    m, lo, hi = median_min_max(escs)
    rows.append(("lone Esc to paint, ms (median min max)", f"{m:.1f} {lo:.1f} {hi:.1f}",
                 "50.0", "the escape wait; goal <= 100"))
    p.close()
    return rows


def peak_memory(argv, work, wait_for):
    p = PtyProgram(argv, work)
    p.read_until(wait_for)
    p.read_idle(first_timeout=0.1)
    kib = p.peak_memory_kib()
    p.close()
    return kib


def size_and_memory_rows(work, one_byte):
    ours = [peak_memory([BINARY], work, lambda d: LAST_GLYPH in d) for _ in range(RUNS)]
    base = [peak_memory([one_byte], work, lambda d: len(d) >= 1) for _ in range(RUNS)]
    return [
        ("stripped binary, bytes", stripped_size(BINARY, work), stripped_size(one_byte, work),
         "goal <= 300000"),
        ("peak memory at the key wait, KiB (median)", statistics.median(ours),
         statistics.median(base), "goal <= 1638 (1.6 MiB)"),
    ]


def big_line_rows(work):
    rows = []
    big = os.path.join(work, "QXS.BAT")
    # Peak memory with a 16 MiB first line, to set beside the 1 GiB one.
    with open(big, "wb") as f:
        f.write(b"qx-terr " + b"x" * (16 << 20) + b"e9\r\n")
    rows.append(("16 MiB line: peak memory, KiB",
                 peak_memory([BINARY], work, lambda d: LAST_GLYPH in d), "", ""))

    # A launcher file with a 1 GiB first line, switches at its end.
    with open(big, "wb") as f:
        f.write(b"qx-terr ")
        block = b"x" * (1 << 20)
        for _ in range(1024):
            f.write(block)
        f.write(b"e9\r\n")
    subprocess.run(["cat", big], stdout=subprocess.DEVNULL, check=True)  # warm the cache
    cats, reads, memory = [], [], []
    for _ in range(RELOAD_RUNS):
        t = time.perf_counter()
        subprocess.run(["cat", big], stdout=subprocess.DEVNULL, check=True)
        cats.append((time.perf_counter() - t) * 1000)
        p, screen = start_screen(work)
        reads.append((time.perf_counter() - p.started) * 1000)
        screen += p.read_idle(first_timeout=0.1)
        if b"EGA" not in screen:
            raise RuntimeError("the switches at the end of the line were not read")
        memory.append(p.peak_memory_kib())
        p.close()
    os.unlink(big)
    cm, clo, chi = median_min_max(cats)
    rm, rlo, rhi = median_min_max(reads)
    rows.append((f"1 GiB line: start to screen, ms (median min max of {RELOAD_RUNS})",
                 f"{rm:.0f} {rlo:.0f} {rhi:.0f}", f"{cm:.0f} {clo:.0f} {chi:.0f}",
                 f"floor: cat FILE >/dev/null, interleaved; {rm / cm:.2f} x cat, goal <= 1.5"))
    rows.append(("1 GiB line: peak memory, KiB", max(memory), "", "does not grow"))
    return rows


def table(rows):
    rows = [("measure", "value", "floor", "note")] + [tuple(str(x) for x in r) for r in rows]
    widths = [max(len(r[i]) for r in rows) for i in range(3)]
    lines = []
    for i, r in enumerate(rows):
        lines.append("  ".join(r[k].ljust(widths[k]) for k in range(3)) + "  " + r[3])
        if i == 0:
            lines.append("  ".join("-" * w for w in widths) + "  ----")
    return "\n".join(line.rstrip() for line in lines)


def machine():
    cpu = "unknown processor"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        mem_gib = int(f.readline().split()[1]) / (1 << 20)
    cxx = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout
    cxx = cxx.splitlines()[0] if cxx else "unknown compiler"
    return (f"{datetime.date.today().isoformat()}, {cpu}, {os.cpu_count()} cores, "
            f"{mem_gib:.0f} GiB, Linux {platform.release()}, {cxx}, release build")


def write_readme(text):
    """Puts the table between the results heading and the notes."""
    with open(README, encoding="utf-8") as f:
        readme = f.read()
    block = f"{machine()}:\n\n```text\n{text}\n```\n"
    new, count = re.subn(r"(## Results\n\n).*?```text\n.*?```\n", lambda m: m.group(1) + block,
                         readme, count=1, flags=re.S)
    if count != 1:
        raise RuntimeError("bench/README.md has no results table to replace")
    with open(README, "w", encoding="utf-8") as f:
        f.write(new)


def main():
    work = tempfile.mkdtemp(prefix="configqx-bench-")
    try:
        one_byte = os.path.join(work, "one_byte")
        subprocess.run(["cc", "-O2", "-o", one_byte, os.path.join(HERE, "one_byte.c")],
                       check=True)
        rows = byte_rows(work)
        rows += size_and_memory_rows(work, one_byte)
        rows += time_rows(work, one_byte)
        rows += big_line_rows(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    text = table(rows)
    print(text)
    write_readme(text)


if __name__ == "__main__":
    main()
