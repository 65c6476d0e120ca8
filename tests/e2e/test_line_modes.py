"""Terminals whose output modes do not turn a line feed into a carriage
return and a line feed (stty -onlcr, -opost): every row still ends with
both, and the screen shows the rows in place."""
import termios
import unittest

from harness.output import both_rows, split_passes
from harness.program import PROGRAM
from harness.program_run import TerminalTest
from harness.pty_run import PtyTest

MODES = [("-onlcr", termios.ONLCR), ("-opost", termios.OPOST)]


def without(stty_g, flag):
    """stty -g's saved modes with an output flag taken away."""
    fields = stty_g.split(":")
    fields[1] = "%x" % (int(fields[1], 16) & ~flag)
    return ":".join(fields)


class LineModesOnAPseudoTerminal(PtyTest):
    def test_rows_end_with_carriage_return_and_line_feed(self):
        for name, flag in MODES:
            with self.subTest(name):
                def take_away():
                    modes = termios.tcgetattr(0)
                    modes[1] &= ~flag
                    termios.tcsetattr(0, termios.TCSANOW, modes)

                run = self.start_display(passes=5, preexec=take_away)
                run.type(b"q")
                self.assertEqual(run.wait(), 0)
                run.wait_until_read()
                # The banner and every pass, each row with its own CR LF.
                self.assertGreaterEqual(len(split_passes(run.written())), 5)
                self.assertEqual(run.left_input(), b"q")
                expected = list(run.modes_before)
                expected[1] &= ~flag
                self.assertEqual(run.modes_now(), expected)


class LineModesInATerminal(TerminalTest):
    def test_the_banner_and_the_rows_show_in_place(self):
        for name, flag in MODES:
            with self.subTest(name):
                run = self.start(program=["sh", "-c", 'stty "$1" && exec "$0"', PROGRAM, name])
                run.wait_for_banner()
                run.terminal.send("x")
                run.terminal.wait_for(lambda lines: both_rows(lines) and all(line == "" for line in lines[2:]),
                                      what="both rows in place")
                # Between passes, after the starship row's line end.
                run.terminal.wait_for_cursor(1, 3)
                run.terminal.send("q")
                result = run.result()
                self.assertEqual(result["status"], 0)
                self.assertEqual(result["left"], "q")
                self.assertEqual(result["stty_after"], without(result["stty_before"], flag))


if __name__ == "__main__":
    unittest.main()
