"""Output modes that change what a line end does: the rows still in place.

Terminals whose output modes change what a line end does (stty -onlcr,
-opost, ocrnl): every row still ends at column 1 of the next row, and the
screen shows the rows in place."""
import termios
import unittest

from harness.ending import end_with_a_key
from harness.output import both_rows, split_passes
from harness.program import PROGRAM
from harness.program_run import TerminalTest
from harness.pty_run import PtyTest

# (stty's words, the output flags they set and take away, what a line end
# is as the terminal passes it on). Under OCRNL a carriage return becomes
# a line feed; without ONLCR nothing else brings the cursor to column 1,
# and the next-line sequence (NEL) does both.
MODES = [
    ("-onlcr", 0, termios.ONLCR, b"\r\n"),
    ("-opost", 0, termios.OPOST, b"\r\n"),
    ("ocrnl", termios.OCRNL, 0, b"\r\n"),
    ("ocrnl -onlcr", termios.OCRNL, termios.ONLCR, b"\x1bE"),
    ("onlret", termios.ONLRET, 0, b"\r\n"),
    ("onlret -onlcr", termios.ONLRET, termios.ONLCR, b"\r\n"),
]


def changed(stty_g, set_flags, cleared_flags):
    """stty -g's saved modes with output flags set and taken away."""
    fields = stty_g.split(":")
    fields[1] = "%x" % ((int(fields[1], 16) | set_flags) & ~cleared_flags)
    return ":".join(fields)


class LineModesOnAPseudoTerminal(PtyTest):
    def test_rows_end_at_column_1_of_the_next_row(self):
        for name, set_flags, cleared_flags, line_end in MODES:
            with self.subTest(name):
                def change():
                    modes = termios.tcgetattr(0)
                    modes[1] = (modes[1] | set_flags) & ~cleared_flags
                    termios.tcsetattr(0, termios.TCSANOW, modes)

                def changed_here(found):
                    expected = list(found)
                    expected[1] = (expected[1] | set_flags) & ~cleared_flags
                    return expected

                run = self.start_display(passes=5, preexec=change, line_end=line_end)
                end_with_a_key(self, run, b"q", modes=changed_here)
                run.wait_until_read()
                # The banner and every pass, each row with its own line end.
                self.assertGreaterEqual(len(split_passes(run.written(), line_end)), 5)


class LineModesInATerminal(TerminalTest):
    def test_the_banner_and_the_rows_show_in_place(self):
        for name, set_flags, cleared_flags, _ in MODES:
            with self.subTest(name):
                run = self.start(program=["sh", "-c", 'stty $1 && exec "$0"', PROGRAM, name])
                run.wait_for_banner()
                run.terminal.send("x")
                run.terminal.wait_for(lambda lines: both_rows(lines) and all(line == "" for line in lines[2:]),
                                      what="both rows in place")
                # Between passes, after the starship row's line end.
                run.terminal.wait_for_cursor(1, 3)
                end_with_a_key(self, run, modes=lambda found: changed(found, set_flags, cleared_flags))


if __name__ == "__main__":
    unittest.main()
