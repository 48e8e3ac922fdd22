import fnmatch
import os
import signal
import time
import unittest

from pty_session import MODES, PtyRun

# Every signal whose default action ends the process, caught or not.
ENDING = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGUSR1,
          signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU,
          signal.SIGXFSZ, signal.SIGPIPE, signal.SIGIO, signal.SIGPWR, signal.SIGSTKFLT,
          signal.SIGRTMIN, signal.SIGRTMAX]
# The signals of a fault in the program, restored from inside the handler.
CRASHES = [signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS, signal.SIGFPE, signal.SIGILL,
           signal.SIGTRAP, signal.SIGSYS]

# The program as the terminal's owner (the tests' user), and, where the
# tests run as root, as nobody on a terminal of its own and on root's, as
# after su: there it cannot open its terminal anew and writes to the file
# it shares with the shell.
RUNS_AS = {
    "the terminal's owner": {},
    "nobody on its own terminal": {"user": "nobody"},
    "nobody on another user's terminal": {"user": "nobody", "owns_terminal": False},
}

# How soon a write the terminal does not take ends on a signal. The program
# ends within milliseconds; the bound leaves room for a loaded machine and
# still tells "at once" from "never".
PROMPT_END_SECONDS = 0.5


def name(sig):
    return signal.Signals(sig).name if sig in signal.Signals._value2member_map_ else str(sig)


class DeathBySignal(unittest.TestCase):
    """The program dies of the signal, a direct child on a pty of its own."""

    def assert_restored(self, run):
        self.assertEqual(run.settings(), run.settings_before)
        for mode, (on, _) in MODES.items():
            self.assertTrue(on in run.output, f"{mode} was never set")
        self.assertEqual(run.modes_left_set(), [])

    def dies_of(self, signals):
        for sig in signals:
            with self.subTest(signal=name(sig)), PtyRun() as run:
                run.wait_ready()
                os.kill(run.proc.pid, sig)
                self.assertEqual(run.wait_for_end(), -sig)
                self.assert_restored(run)

    def test_every_ending_signal_restores_the_terminal_and_the_program_dies_of_it(self):
        self.dies_of(ENDING)

    def test_every_crash_signal_restores_the_terminal_and_the_program_dies_of_it(self):
        self.dies_of(CRASHES)

    def test_a_write_the_terminal_does_not_take_ends_at_once_on_a_signal(self):
        for who, run_as in RUNS_AS.items():
            for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGINT):
                with self.subTest(who=who, signal=name(sig)), PtyRun(**run_as) as run:
                    run.wait_ready()
                    run.stop_output()
                    run.send(b"2")  # the new value column waits to be written
                    run.wait_until_read()
                    time.sleep(0.1)
                    self.assertIsNone(run.proc.poll())
                    start = time.monotonic()
                    os.kill(run.proc.pid, sig)
                    self.assertEqual(run.wait_for_end(timeout=5.0), -sig)
                    self.assertLess(time.monotonic() - start, PROMPT_END_SECONDS)
                    self.assertEqual(run.settings(), run.settings_before)
                    # The stopped output is started again, the modes written.
                    self.assertEqual(run.modes_left_set(), [])
                    self.assertTrue(run.blocking(), "the shell's file of the terminal was left non-blocking")

    def test_ending_on_a_signal_while_the_terminal_takes_no_output_restores_the_modes(self):
        for who, run_as in RUNS_AS.items():
            for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGINT):
                with self.subTest(who=who, signal=name(sig)), PtyRun(**run_as) as run:
                    run.wait_ready()
                    run.fill_output()  # a stalled link: nothing is read any more
                    start = time.monotonic()
                    os.kill(run.proc.pid, sig)
                    # Reading again only once the program has ended.
                    while run.proc.poll() is None:
                        self.assertLess(time.monotonic() - start, PROMPT_END_SECONDS)
                        time.sleep(0.01)
                    self.assertEqual(run.wait_for_end(), -sig)
                    self.assertLess(time.monotonic() - start, PROMPT_END_SECONDS)
                    self.assert_restored(run)
                    self.assertTrue(run.blocking(), "the shell's file of the terminal was left non-blocking")


# The program under strace, whose first fsync (that of the new line in the
# temporary file) waits a second, a window in the middle of the save; with
# `fails`, that fsync then fails as a disk may.
def slow_save(fails=False):
    inject = "inject=fsync:delay_enter=1000000:when=1"
    return ("strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
            inject + (":error=EIO" if fails else ""))


class SignalDuringASave(unittest.TestCase):
    """A signal waits for the save under way, which ends as without it; then the program dies of it."""

    def signal_during_the_save(self, run, sig):
        run.wait_ready()
        run.send(b"9S")
        deadline = time.monotonic() + 5.0
        while not fnmatch.filter(os.listdir(run.dir), "~CQ*.TMP"):
            self.assertLess(time.monotonic(), deadline, "the save did not begin")
            time.sleep(0.005)
        os.kill(run.program_pid(), sig)  # the save is under way
        self.assertEqual(run.wait_for_end(), -sig)
        self.assertEqual(run.settings(), run.settings_before)
        self.assertEqual(run.modes_left_set(), [])

    def test_the_file_is_written_and_the_confirmation_shown(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=name(sig)), PtyRun(runner=slow_save()) as run:
                self.signal_during_the_save(run, sig)
                self.assertEqual(os.listdir(run.dir), ["QXS.BAT"])
                with open(os.path.join(run.dir, "QXS.BAT"), "rb") as f:
                    self.assertEqual(f.read(), b"qx-terr z\r\n")
                self.assertIn(b"Saved new configuration for QX-TERRAnov in QXS.BAT", run.output)

    def test_a_save_that_fails_shows_disk_error_and_its_cause(self):
        old = b"qx-terr a\r\n"
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with (self.subTest(signal=name(sig)),
                  PtyRun(runner=slow_save(fails=True), files={"QXS.BAT": old}) as run):
                self.signal_during_the_save(run, sig)
                self.assertEqual(os.listdir(run.dir), ["QXS.BAT"])
                with open(os.path.join(run.dir, "QXS.BAT"), "rb") as f:
                    self.assertEqual(f.read(), old)
                self.assertIn(b"DISK ERROR", run.output)
                self.assertTrue(run.output.endswith(
                    b"configqx: cannot write QXS.BAT: Input/output error\r\n"), run.output[-100:])


# A launcher file of a size no read gets through soon, with no line end:
# sparse, so it costs no disk. Where the volume takes no file that large,
# 64 GiB (tens of seconds of reading).
HUGE_FILE_BYTES = [8 << 40, 64 << 30]
# Far longer than the program takes to end, far shorter than the read.
HANG_GUARD_SECONDS = 20.0


def file_open_in(pid, name):
    """Whether process `pid` has the file `name` open, and has read from it."""
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            if os.path.basename(os.readlink(f"/proc/{pid}/fd/{fd}")) != name:
                continue
            with open(f"/proc/{pid}/fdinfo/{fd}") as f:
                if int(f.readline().split()[1]) > 0:
                    return True
        except OSError:  # closed meanwhile
            pass
    return False


class SignalDuringAReload(unittest.TestCase):
    """A signal while the launcher file is read back ends the program, as at any time outside a save."""

    def ends_during_the_read(self, name_of_file, keys):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            for size in HUGE_FILE_BYTES:
                try:
                    run = PtyRun(files={name_of_file: b"qx-terr "}, sizes={name_of_file: size})
                    break
                except OSError:
                    continue
            with self.subTest(signal=name(sig)), run:
                if keys:
                    run.wait_ready()
                    run.send(keys)
                deadline = time.monotonic() + 5.0
                while not file_open_in(run.proc.pid, name_of_file):
                    self.assertLess(time.monotonic(), deadline, "the read did not begin")
                    time.sleep(0.005)
                os.kill(run.proc.pid, sig)
                self.assertEqual(run.wait_for_end(timeout=HANG_GUARD_SECONDS), -sig)
                self.assertEqual(run.settings(), run.settings_before)
                self.assertEqual(run.modes_left_set(), [])
                self.assertTrue(run.blocking(), "the shell's file of the terminal was left non-blocking")
                self.assertEqual(sorted(os.listdir(run.dir)), [name_of_file])

    def test_at_start_up(self):
        self.ends_during_the_read("QXS.BAT", b"")

    def test_after_a_name_entry(self):
        self.ends_during_the_read("BIG.BAT", b"1BIG\r")


if __name__ == "__main__":
    unittest.main()
