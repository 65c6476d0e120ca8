"""Input or output redirected away from a terminal.

The program with its input or output redirected away from a terminal:
the end of the input is a key, and keys from a pipe take the modes of
the terminal the screen is on. The POSIX build, and the Windows build
under wine, as the build's launcher starts it. (Output that cannot be
written: see test_write_failures.)"""
import os
import subprocess
import unittest

from harness.launchers import LAUNCHER, LauncherTest
from harness.output import BANNER, split_passes
from harness.poll import scaled, stays

# What wine does differently: it cannot look into a pipe of Linux's, so a
# pipe that stays open ends the display after its first pass (on Windows
# it runs on until the next key); input closed altogether is not tried
# there; and with the keys from a pipe nothing takes the terminal's
# modes, which echoes what is typed there.
DIFFERENCES = {
    "posix": {"looks_into_pipes": True, "closed_input": True, "modes_for_piped_keys": True},
    "wine": {"looks_into_pipes": False, "closed_input": False, "modes_for_piped_keys": False},
}
DIFFERS = DIFFERENCES[LAUNCHER.name]


class WithoutATerminal(unittest.TestCase):
    def test_end_of_input_counts_as_a_waiting_key(self):
        cases = [("/dev/null", {})]
        if DIFFERS["closed_input"]:
            cases.append(("closed", {"preexec_fn": lambda: os.close(0)}))
        for name, options in cases:
            with self.subTest(name):
                done = LAUNCHER.run(subprocess.DEVNULL, **options)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(done.stderr, b"")
                self.assertEqual(len(split_passes(done.stdout)), 1)

    def test_a_pipe_holding_one_key_starts_and_ends_after_one_pass(self):
        done = LAUNCHER.run(None, input=b"x")
        self.assertEqual(done.returncode, 0)
        self.assertEqual(len(split_passes(done.stdout)), 1)

    def test_a_pipe_that_stays_open_waits_for_its_start_key_and_runs_until_its_next_key(self):
        process = subprocess.Popen(LAUNCHER.command(), stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(process.wait)
        self.addCleanup(process.kill)
        self.addCleanup(process.stdout.close)
        self.assertTrue(stays(lambda: process.poll() is None, 1.0), "ended without a key")
        if DIFFERS["looks_into_pipes"]:
            process.stdin.write(b"x")
            process.stdin.flush()
            self.assertTrue(stays(lambda: process.poll() is None, 0.5), "the start key also ended the display")
        process.stdin.write(b"q" if DIFFERS["looks_into_pipes"] else b"xq")
        process.stdin.close()
        output = process.stdout.read()
        self.assertEqual(process.wait(scaled(LAUNCHER.start_s)), 0)
        self.assertGreaterEqual(len(split_passes(output)), 11 if DIFFERS["looks_into_pipes"] else 1)


@unittest.skipUnless(DIFFERS["modes_for_piped_keys"], "wine's console takes no modes for keys from a pipe")
class KeysFromAPipeWithTheScreenATerminal(LauncherTest):
    def test_keys_from_a_pipe_leave_the_terminal_without_echo_and_one_caret_c(self):
        # As in "sleep 30 | starship-clock": the pipe never brings a key.
        run = self.start(env={"RUNNER_STDIN": "pipe"})
        run.wait_for_banner()
        run.terminal.send("a", "b", "c")
        self.assertTrue(stays(lambda: run.terminal.screen()[5] == "", 0.3), "typed keys echoed")
        run.terminal.send("C-c")
        result = run.result()
        self.assertEqual(result["status"], 255)
        self.assertLeftAsFound(result)
        run.terminal.wait_for_cursor(1, 7)
        self.assertEqual(run.terminal.screen()[2:7], BANNER + ["^C", ""])


if __name__ == "__main__":
    unittest.main()
