"""The passes written under signals: each shows both rows, sends only what
changed, and keeps its pace.

The program's output, its exact bytes on a pseudo-terminal of its own,
while signals cut its waits short. (An output that takes the rows slowly
or not at all: see test_stalled_output and test_slow_connection; one that
cannot be written at all: test_write_failures.)"""
import os
import signal
import time
import unittest

from harness.ending import end_with_a_key
from harness.output import CLEAR, banner_bytes, split_passes
from harness.processes import writes_made
from harness.pty_run import PtyTest
from harness.screen import pass_sends

WHOLE = 75  # the cursor home, both rows and their line ends
# The longest pass that is not whole: a move, the cells of a re-read that
# changes every field, and the way back below the rows, kept the first time.
MOST_CHANGED = len(b"\x1b[1;11H") + len(b"00:00:00.00") + len(b"\x1b[3H\x1b7")


class OutputOnAPseudoTerminal(PtyTest):
    def test_every_pass_shows_both_rows_and_sends_only_what_changed_even_under_a_storm_of_signals(self):
        # A SIGWINCH that leaves the size as it was changes nothing on the
        # screen: its passes send only the cells that changed. Each SIGCONT
        # may mean that another program had the screen: the continues
        # before a pass cost it one clear and both rows whole, never more.
        for name, cleared in (("SIGWINCH", False), ("SIGCONT", True)):
            with self.subTest(name):
                run = self.start_display(passes=5)
                for _ in range(3000):
                    os.kill(run.process.pid, getattr(signal, name))
                end_with_a_key(self, run, b"q")
                run.wait_until_read()
                output = run.written()
                passes = split_passes(output, cleared=cleared)
                self.assertGreater(len(passes), 5)
                sends = pass_sends(output[len(banner_bytes()):])
                whole = [send for send in sends if b"normal time" in send]
                changed = [send for send in sends if b"time" not in send]
                # Whole: a pass (the first after the clear with it), or, for
                # a continue noted after row 1, row 2 from its own move.
                self.assertLessEqual({len(send) for send in whole}, {WHOLE, WHOLE + len(CLEAR)})
                self.assertLessEqual({len(send) for send in sends if send not in whole and send not in changed},
                                     {len(b"\x1b[2HIt is now 00:00:00.00 starship time\r\n")})
                self.assertLessEqual(max(len(send) for send in changed), MOST_CHANGED, changed)
                if not cleared:
                    # Whole only at the start and now and then: at least once
                    # a second, which is over a hundred passes.
                    self.assertLessEqual(len(whole), 2 + len(sends) // 50, "whole passes")
                run.close()

    def test_the_display_keeps_its_pace_under_a_stream_of_signals(self):
        # A signal every fraction of a millisecond: each wait must sleep
        # only what is left of it. About 270 passes fit in the two seconds;
        # a wait begun again in full would leave none. A SIGWINCH cuts the
        # sleeps short, a SIGCONT the wait itself, as a note to act on, and
        # each costs a clear and the rows whole before the next rows, at
        # most one a pass. Counted in the writes the program makes, two at
        # most a pass, which no lag of the reader's here can lower.
        for name in ("SIGWINCH", "SIGCONT"):
            with self.subTest(name):
                run = self.start_display()
                before = writes_made(run.process.pid)
                end = time.monotonic() + 2
                while time.monotonic() < end:
                    os.kill(run.process.pid, getattr(signal, name))
                    time.sleep(0.0002)
                during = (writes_made(run.process.pid) - before) // 2
                end_with_a_key(self, run, b"q")
                self.assertGreater(during, 50, "passes in two seconds of %ss" % name)
                run.close()


if __name__ == "__main__":
    unittest.main()
