"""The program's exact bytes on a pseudo-terminal of its own, and the
terminal's ways of taking them: slowly, not at all, under signals."""
import os
import signal
import tempfile
import time
import unittest

from harness.ending import end_with_a_key
from harness.output import split_passes
from harness.processes import bytes_written, process_gone
from harness.pty_run import PtyRun, PtyTest


class OutputOnAPseudoTerminal(PtyTest):
    def test_every_pass_is_whole_and_75_bytes_even_under_a_storm_of_signals(self):
        run = self.start_display(passes=5)
        for _ in range(3000):
            os.kill(run.process.pid, signal.SIGWINCH)
            os.kill(run.process.pid, signal.SIGCONT)
        end_with_a_key(self, run, b"q")
        run.wait_until_read()
        passes = split_passes(run.written())
        self.assertGreater(len(passes), 5)
        self.assertEqual({pass_.end() - pass_.start() for pass_ in passes}, {75})

    def test_the_display_keeps_its_pace_under_a_stream_of_signals(self):
        # A SIGWINCH every fraction of a millisecond cuts every wait short:
        # each must sleep only what is left of it. About 270 passes fit in
        # the two seconds; a wait begun again in full would leave none.
        # Counted in what the program writes, 75 bytes a pass, which no
        # lag of the reader's here can lower.
        run = self.start_display()
        before = bytes_written(run.process.pid)
        end = time.monotonic() + 2
        while time.monotonic() < end:
            os.kill(run.process.pid, signal.SIGWINCH)
            time.sleep(0.0002)
        during = (bytes_written(run.process.pid) - before) // 75
        end_with_a_key(self, run, b"q")
        self.assertGreater(during, 50)

    def test_rows_arrive_whole_through_a_non_blocking_terminal_that_fills_up(self):
        # Each time the reader stalls the terminal fills up, and the row
        # being written goes only partly: the rest must follow it.
        run = self.start_display(nonblocking=True)
        for _ in range(3):
            run.stall_reader()
            passes = len(run.written()) // 75
            run.go_on_reading()
            run.wait_for_output(lambda out: len(out) // 75 > passes + 5, what="passes after the stall")
        end_with_a_key(self, run, b"q")
        run.wait_until_read()
        self.assertGreater(len(split_passes(run.written())), 10)

    def test_signals_are_heard_while_the_terminal_takes_no_output(self):
        for nonblocking in (False, True):
            with self.subTest(nonblocking=nonblocking):
                run = self.start_display(nonblocking=nonblocking)
                run.stall_reader()
                os.kill(run.process.pid, signal.SIGTERM)
                self.assertEqual(run.wait(2), -signal.SIGTERM)
                self.assertEqual(run.modes_now(), run.modes_before)

    def test_a_file_size_limit_is_a_write_error_with_status_1(self):
        import resource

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
