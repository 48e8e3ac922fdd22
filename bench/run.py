#!/usr/bin/env python3
"""Benchmarks of the real configqx binary on a pty, printed as one table.

Run with `make bench` (builds the release binary first), or
    python3 bench/run.py [path/to/configqx]
Bytes are counted from what the program really writes to its terminal.
"""

import fcntl
import os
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

HERE = os.path.dirname(os.path.abspath(__file__))
BINARY = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                         os.path.join(HERE, "..", "build-release", "configqx"))
ENV = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
       "PATH": "/usr/bin:/bin"}
RUNS = 9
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


def start_screen(cwd):
    p = PtyProgram([BINARY], cwd)
    data = p.read_until(lambda d: LAST_GLYPH in d)
    return p, data


def median_min_max(values):
    return statistics.median(values), min(values), max(values)


def main():
    rows = []
    work = tempfile.mkdtemp(prefix="configqx-bench-")
    try:
        one_byte = os.path.join(work, "one_byte")
        subprocess.run(["cc", "-O2", "-o", one_byte, os.path.join(HERE, "one_byte.c")],
                       check=True)

        # Bytes: the start-up screen and the option keys, each painted before the next.
        p, first = start_screen(work)
        first += p.read_idle(first_timeout=0.1)
        rows.append(("bytes: start-up screen", f"{len(first)}", "goal <= 2000"))
        total = 0
        per_key = []
        for key in "7892222563":
            p.send(key.encode())
            answer = p.read_idle()
            per_key.append(f"{key}:{len(answer)}")
            total += len(answer)
        rows.append(("bytes: keys 7 8 9 2 2 2 2 5 6 3", " ".join(per_key), ""))
        rows.append(("bytes: those keys in all", f"{total}", "goal <= 450"))
        p.send(b"H")
        p.read_idle()
        p.send(b"h")
        turn = p.read_idle()
        rows.append(("bytes: help page turn (1 to 2)", f"{len(turn)}", ""))
        p.send(b"\x1b")
        p.read_idle(idle=0.2)
        p.send(b"1")
        p.read_idle()
        p.send(b"A")
        typed = p.read_idle()
        rows.append(("bytes: one character in the name field", f"{len(typed)}", ""))
        p.close()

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
        rows.append(("start to screen, ms (median min max)", f"{m:.2f} {lo:.2f} {hi:.2f}", ""))
        rows.append(("one-byte program, ms (median min max)", f"{bm:.2f} {blo:.2f} {bhi:.2f}", ""))
        rows.append(("start-up beyond the one-byte program, ms", f"{m - bm:.2f}", "goal <= 1"))

        # Key to painted answer, and the lone Esc.
        p, _ = start_screen(work)
        p.read_idle(first_timeout=0.1)
        latencies = []
        for i in range(40):
            key = b"7"
            sent = time.perf_counter()
            p.send(key)
            p.read_until(lambda d: len(d) > 0)
            latencies.append((time.perf_counter() - sent) * 1000)
            p.read_idle(idle=0.01, first_timeout=0.01)
        m, lo, hi = median_min_max(latencies)
        rows.append(("key to paint, ms (median min max)", f"{m:.3f} {lo:.3f} {hi:.3f}", "goal < 1"))
        escs = []
        for _ in range(7):
            p.send(b"1")
            p.read_idle()
            sent = time.perf_counter()
            p.send(b"\x1b")
            p.read_until(lambda d: b"QXS" in d)
            escs.append((time.perf_counter() - sent) * 1000)
            p.read_idle(idle=0.02)
        m, lo, hi = median_min_max(escs)
        rows.append(("lone Esc to paint, ms (median min max)", f"{m:.1f} {lo:.1f} {hi:.1f}",
                     "goal <= 100"))
        rows.append(("peak memory at the key wait, KiB", f"{p.peak_memory_kib()}", "goal <= 3072"))
        p.close()

        # Peak memory with a 16 MiB first line, to set beside the 1 GiB one.
        big = os.path.join(work, "QXS.BAT")
        with open(big, "wb") as f:
            f.write(b"qx-terr " + b"x" * (16 << 20) + b"e9\r\n")
        p, _ = start_screen(work)
        p.read_idle(first_timeout=0.1)
        rows.append(("16 MiB line: peak memory, KiB", f"{p.peak_memory_kib()}", ""))
        p.close()

        # A launcher file with a 1 GiB first line, switches at its end.
        with open(big, "wb") as f:
            f.write(b"qx-terr ")
            block = b"x" * (1 << 20)
            for _ in range(1024):
                f.write(block)
            f.write(b"e9\r\n")
        subprocess.run(["cat", big], stdout=subprocess.DEVNULL, check=True)  # warm the cache
        cats, reads, memory = [], [], []
        for _ in range(5):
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
        cm, rm = statistics.median(cats), statistics.median(reads)
        rows.append(("1 GiB line: cat FILE >/dev/null, ms (median)", f"{cm:.0f}", ""))
        rows.append(("1 GiB line: start to screen, ms (median)", f"{rm:.0f}",
                     f"{rm / cm:.2f} x cat, goal <= 1.5"))
        rows.append(("1 GiB line: peak memory, KiB", f"{max(memory)}", "does not grow"))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    width = max(len(r[0]) for r in rows)
    vwidth = max(len(r[1]) for r in rows)
    print(f"{'measure'.ljust(width)}  {'value'.ljust(vwidth)}  note")
    print(f"{'-' * width}  {'-' * vwidth}  ----")
    for name, value, note in rows:
        print(f"{name.ljust(width)}  {value.ljust(vwidth)}  {note}")


if __name__ == "__main__":
    main()
