"""The program with its input or output redirected away from a terminal:
the end of the input is a key, and keys from a pipe take the modes of the
terminal the screen is on. The POSIX build, and the Windows build under
wine, as the build's launcher starts it."""
import os
import subprocess
import unittest

from harness.launchers import LAUNCHER, LauncherTest
from harness.output import BANNER, split_passes
from harness.poll import scaled, stays

# What wine does differently: it cannot look into a pipe of Linux's, so a
# pipe that stays open ends the display after its first pass (on Windows
# it runs on until the next key); a failed write's reason is Windows' own
# text; input closed altogether is not tried there; and with the keys
# from a pipe nothing takes the terminal's modes, which echoes what is
# typed there.
DIFFERENCES = {
    "posix": {"looks_into_pipes": True, "closed_input": True, "modes_for_piped_keys": True,
              "reasons": {"full": "No space left on device", "closed pipe": "Broken pipe"}},
    "wine": {"looks_into_pipes": False, "closed_input": False, "modes_for_piped_keys": False, "reasons": None},
}
DIFFERS = DIFFERENCES[LAUNCHER.name]


class WithoutATerminal(unittest.TestCase):
    def run_program(self, stdin, stdout=subprocess.PIPE, **options):
        return subprocess.run(LAUNCHER.command(), stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                              timeout=scaled(LAUNCHER.start_s), **options)

    def test_end_of_input_counts_as_a_waiting_key(self):
        cases = [("/dev/null", {})]
        if DIFFERS["closed_input"]:
            cases.append(("closed", {"preexec_fn": lambda: os.close(0)}))
        for name, options in cases:
            with self.subTest(name):
                done = self.run_program(subprocess.DEVNULL, **options)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(done.stderr, b"")
                self.assertEqual(len(split_passes(done.stdout)), 1)

    def test_a_pipe_holding_one_key_starts_and_ends_after_one_pass(self):
        done = self.run_program(None, input=b"x")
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

    def test_output_to_a_full_disk_or_a_closed_pipe_fails_with_status_1(self):
        reader, writer = os.pipe()
        os.close(reader)
        with open("/dev/full", "wb") as full:
            cases = [("full", full), ("closed pipe", writer)]
            for name, stdout in cases:
                with self.subTest(name):
                    done = self.run_program(subprocess.DEVNULL, stdout=stdout)
                    self.assertEqual(done.returncode, 1)
                    if DIFFERS["reasons"]:
                        self.assertEqual(done.stderr, b"starship-clock: cannot write to the terminal: %s\n"
                                         % DIFFERS["reasons"][name].encode())
                    else:
                        self.assertTrue(done.stderr.startswith(b"starship-clock: cannot write to the terminal: "),
                                        done.stderr)
        os.close(writer)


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
