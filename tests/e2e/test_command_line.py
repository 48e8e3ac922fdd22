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
            (["--version"], 0, "configqx 1.01\n", ""),
            (["--frobnicate"], 2, "", "'--frobnicate'"),
            (["QXS"], 2, "", "'QXS'"),
            (["--help", "more"], 2, "", "'more'"),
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

    def test_help_names_the_file_and_the_keys(self):
        text = self.run_binary("--help").stdout
        for fragment in ("<NAME>.BAT", "current directory", "Q ", "S ", "H ", "2 to 9"):
            self.assertIn(fragment, text)


if __name__ == "__main__":
    unittest.main()
