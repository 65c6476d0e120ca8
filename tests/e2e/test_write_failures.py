"""Output that cannot be written: status 1, and why on standard error.

Output that cannot be written: to a full disk, into a closed pipe,
past a file-size limit, or to a terminal gone with its hang-ups ignored.
The program says why on standard error, in one line, and ends with
status 1, the terminal's modes given back. The POSIX build, and the
Windows build under wine, as the build's launcher starts it."""
import os
import resource
import signal
import subprocess
import tempfile
import unittest

from harness.launchers import LAUNCHER
from harness.processes import process_gone
from harness.pty_run import PtyRun, PtyTest

# What wine does differently: a failed write's reason is Windows' own
# text; and the runs on a pseudo-terminal of the program's own are the
# POSIX build's.
DIFFERENCES = {
    "posix": {"reasons": {"full": "No space left on device", "closed pipe": "Broken pipe"}, "pseudo_terminal": True},
    "wine": {"reasons": None, "pseudo_terminal": False},
}
DIFFERS = DIFFERENCES[LAUNCHER.name]


class OutputRedirected(unittest.TestCase):
    def test_output_to_a_full_disk_or_a_closed_pipe_fails_with_status_1(self):
        reader, writer = os.pipe()
        os.close(reader)
        with open("/dev/full", "wb") as full:
            cases = [("full", full), ("closed pipe", writer)]
            for name, stdout in cases:
                with self.subTest(name):
                    done = LAUNCHER.run(subprocess.DEVNULL, stdout=stdout)
                    self.assertEqual(done.returncode, 1)
                    if DIFFERS["reasons"]:
                        self.assertEqual(done.stderr, b"starship-clock: cannot write to the terminal: %s\n"
                                         % DIFFERS["reasons"][name].encode())
                    else:
                        self.assertTrue(done.stderr.startswith(b"starship-clock: cannot write to the terminal: "),
                                        done.stderr)
        os.close(writer)


@unittest.skipUnless(DIFFERS["pseudo_terminal"], "the POSIX build's, on a pseudo-terminal of its own")
class OutputOnAPseudoTerminal(PtyTest):
    def test_a_file_size_limit_is_a_write_error_with_status_1(self):
        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))

        with tempfile.TemporaryFile() as output, tempfile.TemporaryFile() as errors:
            run = PtyRun(stdout=output, stderr=errors, preexec=limit, typed_ahead=b"x")
            self.addCleanup(run.close)
            self.assertEqual(run.wait(), 1)
            errors.seek(0)
            self.assertEqual(errors.read(), b"starship-clock: cannot write to the terminal: File too large\n")
            self.assertEqual(run.modes_now(), run.modes_before)
            output.seek(0)
            self.assertEqual(len(output.read()), 1024)

    def test_a_terminal_that_goes_away_with_hangups_ignored_fails_with_status_1(self):
        with tempfile.TemporaryFile() as errors:
            run = self.start(stderr=errors, preexec=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
            run.type(b"x")
            run.wait_for_output(lambda out: out.count(b"starship time") >= 2, what="passes")
            run.hang_up()
            self.assertTrue(process_gone(run.process.pid, 1.0), "still running a second later")
            self.assertEqual(run.wait(), 1)
            errors.seek(0)
            # The C library's text for EIO: glibc's, or musl's.
            self.assertRegex(errors.read(), rb"\Astarship-clock: cannot write to the terminal: "
                                            rb"(Input/output error|I/O error)\n\Z")

    def test_output_that_cannot_be_written_fails_with_status_1_and_gives_the_terminal_back(self):
        with open("/dev/full", "wb") as full, tempfile.TemporaryFile() as errors:
            run = PtyRun(stdout=full, stderr=errors)
            self.addCleanup(run.close)
            self.assertEqual(run.wait(), 1)
            errors.seek(0)
            self.assertEqual(errors.read(), b"starship-clock: cannot write to the terminal: No space left on device\n")
            self.assertEqual(run.modes_now(), run.modes_before)


if __name__ == "__main__":
    unittest.main()
