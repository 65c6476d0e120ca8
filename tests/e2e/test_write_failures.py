"""Output that cannot be written: status 1, and why on standard error.

Output that cannot be written: to a full disk, into a closed pipe,
past a file-size limit, or to a terminal gone with its hang-ups ignored.
The program says why on standard error, in one line, and ends with
status 1, the terminal's modes given back; what is noted as a write fails
outranks it, the signals first, then the break. The POSIX build, and the
Windows build under wine, as the build's launcher starts it."""
import os
import resource
import signal
import subprocess
import tempfile
import unittest

from harness.files import folder
from harness.launchers import LAUNCHER
from harness.poll import poll
from harness.processes import process_gone, wait_for_state
from harness.program import PROGRAM
from harness.pty_run import PtyRun, PtyTest

SHIM = os.environ.get("STARSHIP_PRELOAD_SHIM")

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
            run.wait_for_passes(2)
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


    @unittest.skipUnless(SHIM, "no preloaded library in this build (STARSHIP_PRELOAD_SHIM)")
    def test_a_stop_and_a_break_that_come_with_the_failure_are_acted_on_in_that_order(self):
        # The signals come first, then the break, both before the error:
        # Ctrl-Z and Ctrl-C pressed as a write fails stop the program, and
        # fg brings the break's end, with 255. As a job of dash's, which
        # Ctrl-Z stops; the library holds the program for a second after
        # the failed write, and both are typed then.
        notes = os.path.join(folder(self, "starship-shim-"), "notes")
        # A sanitizer's runtime would rather come first; here it cannot.
        asan = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        # (Named in the shell's environment: a long build folder's paths
        # typed out could pass what a terminal's line takes.)
        run = self.start_shell({"SHIM": SHIM, "NOTES": notes, "ASAN": asan, "PROGRAM": PROGRAM})
        pid = self.start_job(run, 'env LD_PRELOAD="$SHIM" STARSHIP_SHIM=pause-after-failed-write '
                                  'STARSHIP_SHIM_NOTES="$NOTES" ASAN_OPTIONS="$ASAN" "$PROGRAM" > /dev/full', banner=False)
        poll(lambda: os.path.exists(notes), "the library to hold the program after the failed write", every=0.005)
        run.type(b"\x1a\x03")
        wait_for_state(pid, lambda state: state == "T", what="the stop, acted on before the break", timeout=5)
        run.type(b"fg\n")
        self.assertTrue(process_gone(pid, 5), "not ended by the break after fg")
        self.assertEqual(self.job_status(run), 255)
        self.assertEqual(run.modes_now(), run.modes_before)


if __name__ == "__main__":
    unittest.main()
