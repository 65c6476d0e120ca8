"""Under noflsh the end throws away nothing the program wrote.

At the end of the display the program throws away what the terminal
still holds of its rows (stale, where it has stopped taking them) and
draws the last pass anew on a cleared screen. A terminal set to noflsh
(stty noflsh) asks that nothing be thrown away: there every byte written
reaches the reader, and nothing is drawn anew. (The rest of a terminal
that stops taking output: see test_stalled_output.)"""
import re
import termios
import unittest

from harness.output import CLEAR, pass_pattern
from harness.processes import bytes_written, process_gone
from harness.pty_run import PtyTest

# However long the output would take: ended within this, or never.
ENDS_WITHIN = 5.0

# The last pass drawn whole on a cleared screen, the last thing written.
END_DRAWN_ANEW = rb"(?s)" + re.escape(CLEAR) + pass_pattern(b"\r\n").pattern + rb"\Z"


def noflsh_before_the_start():
    """Sets noflsh on the terminal before the program starts, as stty
    noflsh typed before it: run in the child (PtyRun's preexec)."""
    modes = termios.tcgetattr(0)
    modes[3] |= termios.NOFLSH
    termios.tcsetattr(0, termios.TCSANOW, modes)


class TheEndUnderNoflsh(PtyTest):
    def test_a_key_throws_away_nothing_written_under_noflsh_and_draws_nothing_anew(self):
        # A key ends the display on a terminal that has stopped taking
        # output (a stalled reader), or on one that takes it all. The bytes
        # the program wrote, counted by the kernel, are set against those
        # the reader gets once it reads again.
        for stalled in (True, False):
            for noflsh in (True, False):
                with self.subTest(stalled=stalled, noflsh=noflsh):
                    run = self.start_display(preexec=noflsh_before_the_start if noflsh else None)
                    pid = run.process.pid
                    if stalled:
                        run.stall_reader()
                    run.type(b"q")
                    self.assertTrue(process_gone(pid, ENDS_WITHIN), "the display went on")
                    # (Read while it is there to read, before it is reaped.)
                    written = bytes_written(pid)
                    self.assertEqual(run.wait(), 0)
                    run.go_on_reading()
                    run.wait_until_read()
                    shown = run.written()
                    # Each line feed written reaches the reader as CR LF (onlcr).
                    read = len(shown) - shown.count(b"\n")
                    if noflsh:
                        self.assertEqual(read, written, "not every byte written was read")
                        self.assertEqual(shown.count(CLEAR), 1, "cleared and drawn anew at the end: %r" % shown[-160:])
                    else:
                        self.assertRegex(shown, END_DRAWN_ANEW)
                        if stalled:
                            self.assertLess(read, written, "nothing the stalled terminal held was thrown away")
                    self.assertEqual(run.left_input(), b"q")
                    modes = run.modes_now()
                    modes[3] &= ~termios.NOFLSH
                    self.assertEqual(modes, run.modes_before)
                    self.assertEqual(bool(run.modes_now()[3] & termios.NOFLSH), noflsh)
                    run.close()


if __name__ == "__main__":
    unittest.main()
