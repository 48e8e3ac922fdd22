import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

from tmux_session import ANSI, Session

PAINT_DUMP = os.environ.get("PAINT_DUMP") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build", "tests", "paint_dump")
REPLAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "replay_paints.py")


class RendererReplay(unittest.TestCase):
    """The renderer's bytes, shown by tmux, give exactly the screens of the model."""

    def replay(self, keys):
        work = tempfile.mkdtemp(prefix="configqx-replay-")
        self.addCleanup(shutil.rmtree, work, True)
        subprocess.run([PAINT_DUMP, work, keys], check=True, cwd=work)
        steps = sorted(f[:-6] for f in os.listdir(work) if f.endswith(".paint"))
        self.assertGreater(len(steps), 1)
        command = f"{shlex.quote(sys.executable)} {shlex.quote(REPLAY)} {shlex.quote(work)}"
        with Session(command=command) as s:
            for i, step in enumerate(steps):
                with open(os.path.join(work, step + ".rows"), encoding="utf-8") as f:
                    lines = f.read().split("\n")
                texts, masks = lines[:24], lines[24:48]
                s.wait_for(lambda x: [r.ljust(80) for r in x.text()[:24]] == texts,
                           what=f"screen {step} of {keys!r}")
                cells = s.cells()
                for r in range(24):
                    for c, mark in enumerate(masks[r]):
                        if mark != ".":
                            self.assertEqual(cells[r][c][1], ANSI[int(mark, 16)],
                                             f"{keys!r} step {step} row {r + 1} col {c + 1}")
                            self.assertEqual(cells[r][c][2], 40)
                s.send_literal(".")

    def test_start_up_screen_and_the_option_key_sequence(self):
        self.replay("7892222563")

    def test_help_pages_and_the_name_field(self):
        self.replay("Hhhh\x1b1ab\x08c\rq")


if __name__ == "__main__":
    unittest.main()
