import os
import subprocess
import unittest

from tmux_session import BINARY


class CommandLine(unittest.TestCase):
    def run_binary(self, *args):
        # No terminal at all: arguments are handled before the terminal is.
        return subprocess.run([BINARY, *args], stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, env=dict(os.environ, TERM="xterm"))

    def test_arguments(self):
        cases = [
            (["--help"], 0, "Usage: configqx", ""),
            (["-h"], 0, "Usage: configqx", ""),
            (["--version"], 0, "configqx 1.01\n", ""),
            (["--frobnicate"], 2, "", "'--frobnicate'"),
            (["QXS"], 2, "", "'QXS'"),
            (["--help", "more"], 2, "", "'more'"),
            (["--help", "--"], 0, "Usage: configqx", ""),
            (["--", "--help"], 2, "", "'--help'"),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                r = self.run_binary(*args)
                self.assertEqual(r.returncode, status)
                if out:
                    self.assertTrue(r.stdout.startswith(out), r.stdout)
                else:
                    self.assertEqual(r.stdout, "")
                if err:
                    self.assertIn(err, r.stderr)
                    self.assertIn("--help", r.stderr)
                    self.assertEqual(r.stderr.count("\n"), 1)

    def test_version_names_the_copyright_and_the_licence(self):
        lines = self.run_binary("--version").stdout.splitlines()
        self.assertEqual(lines[:2], ["configqx 1.01", "Copyright (c) 2026 The configqx authors"])
        self.assertTrue(lines[2].startswith("MIT License: "), lines)

    def test_the_end_of_options_alone_runs_the_program(self):
        # Without a terminal the program, not the command line, refuses.
        r = self.run_binary("--")
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stderr, "configqx: standard input and output must be a terminal\n")

    def test_a_failed_write_of_help_or_version_is_reported(self):
        # /dev/full takes no byte: the text cannot be written, as on a full disk.
        for arg in ("--help", "--version"):
            with self.subTest(arg=arg), open("/dev/full", "w") as full:
                r = subprocess.run([BINARY, arg], stdin=subprocess.DEVNULL, stdout=full,
                                   stderr=subprocess.PIPE, text=True)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr, "configqx: write error: No space left on device\n")

    def test_help_names_the_file_and_the_keys(self):
        text = self.run_binary("--help").stdout
        for fragment in ("<NAME>.BAT", "current directory", "Q ", "S ", "H ", "2 to 9"):
            self.assertIn(fragment, text)


if __name__ == "__main__":
    unittest.main()
