"""The Windows build under wine with its input or output away from the
console, as the POSIX build without a terminal."""
import os
import shlex
import subprocess
import time
import unittest

from harness import PROGRAM, split_passes
from windows.wine_console import WINE_START_S

WINE = shlex.split(os.environ.get("STARSHIP_WINE", "wine64"))


def run_program(**options):
    return subprocess.run([*WINE, PROGRAM], stderr=subprocess.PIPE, timeout=WINE_START_S, **options)


class RedirectedUnderWine(unittest.TestCase):
    def test_the_end_of_input_counts_as_a_key(self):
        done = run_program(stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stderr, b"")
        self.assertEqual(len(split_passes(done.stdout)), 1)

    def test_a_pipe_holding_one_key_starts_and_ends_after_one_pass(self):
        done = run_program(input=b"x", stdout=subprocess.PIPE)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(len(split_passes(done.stdout)), 1)

    def test_a_pipe_that_stays_open_waits_for_its_start_key(self):
        # Wine cannot look into a pipe of Linux's, so the display then ends
        # after its first pass; on Windows it runs on until the next key.
        process = subprocess.Popen([*WINE, PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(process.kill)
        time.sleep(1.0)
        self.assertIsNone(process.poll(), "ended without a key")
        process.stdin.write(b"xq")
        process.stdin.close()
        output = process.stdout.read()
        process.stdout.close()
        self.assertEqual(process.wait(20), 0)
        self.assertGreaterEqual(len(split_passes(output)), 1)

    def test_output_that_cannot_be_written_fails_with_status_1(self):
        with open("/dev/full", "wb") as full:
            done = run_program(stdin=subprocess.DEVNULL, stdout=full)
        self.assertEqual(done.returncode, 1)
        self.assertTrue(done.stderr.startswith(b"starship-clock: cannot write to the terminal: "), done.stderr)
        reader, writer = os.pipe()
        os.close(reader)
        done = run_program(stdin=subprocess.DEVNULL, stdout=writer)
        os.close(writer)
        self.assertEqual(done.returncode, 1)
        self.assertTrue(done.stderr.startswith(b"starship-clock: cannot write to the terminal: "), done.stderr)


if __name__ == "__main__":
    unittest.main()
