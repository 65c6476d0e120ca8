"""The program with its input or output redirected away from a terminal."""
import os
import subprocess
import time
import unittest

from harness import PROGRAM, split_passes


class WithoutATerminal(unittest.TestCase):
    def run_program(self, stdin, stdout=subprocess.PIPE):
        return subprocess.run([PROGRAM], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, timeout=10)

    def test_end_of_input_counts_as_a_waiting_key(self):
        for name, stdin in (("/dev/null", subprocess.DEVNULL), ("closed", None)):
            with self.subTest(name):
                if stdin is None:
                    done = subprocess.run([PROGRAM], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                          stderr=subprocess.PIPE, timeout=10, preexec_fn=lambda: os.close(0))
                else:
                    done = self.run_program(stdin)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(done.stderr, b"")
                self.assertEqual(len(split_passes(done.stdout)), 1)

    def test_a_pipe_holding_one_key_starts_and_ends_after_one_pass(self):
        done = subprocess.run([PROGRAM], input=b"x", stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(len(split_passes(done.stdout)), 1)

    def test_a_pipe_that_stays_open_runs_until_its_next_key(self):
        process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(process.kill)
        process.stdin.write(b"x")
        process.stdin.flush()
        time.sleep(0.5)
        self.assertIsNone(process.poll())
        process.stdin.write(b"q")
        process.stdin.close()
        output = process.stdout.read()
        process.stdout.close()
        self.assertEqual(process.wait(10), 0)
        self.assertGreater(len(split_passes(output)), 10)

    def test_output_to_a_full_disk_or_a_closed_pipe_fails_with_status_1(self):
        with open("/dev/full", "wb") as full:
            done = self.run_program(subprocess.DEVNULL, stdout=full)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, b"starship-clock: cannot write to the terminal: No space left on device\n")
        reader, writer = os.pipe()
        os.close(reader)
        done = self.run_program(subprocess.DEVNULL, stdout=writer)
        os.close(writer)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, b"starship-clock: cannot write to the terminal: Broken pipe\n")


if __name__ == "__main__":
    unittest.main()
