"""The passes written under signals: each whole, and at their pace.

The program's output, its exact bytes on a pseudo-terminal of its own,
while signals cut its waits short. (An output that takes the rows slowly
or not at all: see test_stalled_output; one that cannot be written at
all: test_write_failures.)"""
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
        # A signal every fraction of a millisecond: each wait must sleep
        # only what is left of it. About 270 passes fit in the two seconds;
        # a wait begun again in full would leave none. A SIGWINCH cuts the
        # sleeps short, a SIGCONT the wait itself, as a note to act on, and
        # each costs a clear before the next rows, at most one a pass.
        # Counted in what the program writes, which no lag of the reader's
        # here can lower.
        for name, most_a_pass in (("SIGWINCH", 75), ("SIGCONT", 75 + len(CLEAR))):
            with self.subTest(name):
                run = self.start_display()
                before = bytes_written(run.process.pid)
                end = time.monotonic() + 2
                while time.monotonic() < end:
                    os.kill(run.process.pid, getattr(signal, name))
                    time.sleep(0.0002)
                during = (bytes_written(run.process.pid) - before) // most_a_pass
                end_with_a_key(self, run, b"q")
                self.assertGreater(during, 50, "passes in two seconds of %ss" % name)
                run.close()


if __name__ == "__main__":
    unittest.main()
