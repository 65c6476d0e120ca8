"""The passes written: whole and at their pace, however the terminal takes them.

The program's output, its exact bytes on a pseudo-terminal of its own:
every pass whole, at its pace, however the terminal takes it (slowly,
not at all, under signals). (Output that cannot be written at all: see
test_write_failures.)"""
import os
import signal
import time
import unittest

from harness.ending import end_with_a_key
from harness.output import CLEAR, split_passes
from harness.processes import bytes_written
from harness.pty_run import PtyTest


class OutputOnAPseudoTerminal(PtyTest):
    def test_every_pass_is_whole_and_75_bytes_even_under_a_storm_of_signals(self):
        # A SIGWINCH that leaves the size as it was draws nothing; each
        # SIGCONT may mean that another program had the screen, and the
        # continues before a pass cost it one clear, never more.
        for name, cleared in (("SIGWINCH", False), ("SIGCONT", True)):
            with self.subTest(name):
                run = self.start_display(passes=5)
                for _ in range(3000):
                    os.kill(run.process.pid, getattr(signal, name))
                end_with_a_key(self, run, b"q")
                run.wait_until_read()
                passes = split_passes(run.written(), cleared=cleared)
                self.assertGreater(len(passes), 5)
                sizes = {pass_.end() - pass_.start() for pass_ in passes}
                self.assertLessEqual(sizes, {75, 75 + len(CLEAR)} if cleared else {75})
                run.close()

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


if __name__ == "__main__":
    unittest.main()
