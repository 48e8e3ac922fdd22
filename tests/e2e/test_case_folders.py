"""The harness leaves nothing of a case behind, also when the case cannot
start: a tmux case skipped for want of tmux, and a pty case whose program
cannot be started, each leave no folder in the temporary folder and (the
pty) no descriptor open."""

import os
import shutil
import tempfile
import unittest

from pty_session import PtyRun
from tmux_session import Session


class CaseFolders(unittest.TestCase):
    def setUp(self):
        # A temporary folder of this case's own, so that other cases running
        # meanwhile do not count.
        self.scratch = tempfile.mkdtemp(prefix="configqx-folders-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        before, tempfile.tempdir = tempfile.tempdir, self.scratch
        self.addCleanup(setattr, tempfile, "tempdir", before)

    def left_behind(self):
        return os.listdir(self.scratch)

    def test_a_tmux_case_without_tmux(self):
        saved = {k: os.environ.get(k) for k in ("PATH", "CI")}
        os.environ["PATH"] = self.scratch  # no tmux on it
        os.environ.pop("CI", None)  # which would fail the case instead of skipping it
        try:
            with self.assertRaises(unittest.SkipTest):
                with Session():
                    self.fail("the session started without tmux")
        finally:
            for k, v in saved.items():
                if v is None:
                    os.environ.pop(k, None)
                else:
                    os.environ[k] = v
        self.assertEqual(self.left_behind(), [])

    def test_a_pty_case_whose_program_cannot_start(self):
        fds = sorted(os.listdir("/proc/self/fd"))
        with self.assertRaises(OSError):
            PtyRun(runner=(os.path.join(self.scratch, "no-such-runner"),))
        self.assertEqual(self.left_behind(), [])
        self.assertEqual(sorted(os.listdir("/proc/self/fd")), fds)


if __name__ == "__main__":
    unittest.main()
