"""A change of the terminal's size: the rows drawn anew at the top.

A change of the terminal's size during the display: the screen is
cleared before the next pass, so the two rows stand alone on it at the
top, whole, whichever side changed and however often."""
import os
import signal
import unittest

from harness.ending import end_with_a_key
from harness.output import NORMAL_ROW, STARSHIP_ROW, fields, rows_alone
from harness.program_run import TerminalTest


def wrapped_rows_alone(lines, columns):
    """Both rows wrapped at columns, each on two rows, and nothing else."""
    fields(NORMAL_ROW.match(lines[0] + lines[1]))
    fields(STARSHIP_ROW.match(lines[2] + lines[3]))
    return len(lines[0]) == columns and len(lines[2]) == columns and all(line == "" for line in lines[4:])


def scrolled_off(terminal):
    """The rows that have gone into the pane's history."""
    return int(terminal.tmux("display-message", "-p", "#{history_size}"))


# One side at a time, from 80x24; not drawn anew, each would leave some of
# what was on the screen. A narrower pane rewraps the rows and keeps the
# cursor's row, so the rows move up and the starship row's tail stays
# beside the normal row's; a wider one rejoins them, below the new rows.
# A pane too low for the rows and the cursor's row under them has a row
# scrolled off with every pass (nothing to see there but that), and one
# made higher again brings back, at the top, what scrolled off.
ONE_SIDE = [
    ("the width alone, narrower", 20, 24, "rows"),
    ("the width alone, wider", 80, 24, "rows"),
    ("the height alone, too low", 80, 2, "scrolling"),
    ("the height alone, higher", 80, 24, "rows"),
]


class ResizeInATerminal(TerminalTest):
    def resize_and_wait_for_the_rows_alone(self, run, width, height, name=""):
        run.terminal.tmux("resize-window", "-x", str(width), "-y", str(height))
        if width == 20:
            run.terminal.wait_for(lambda lines: len(lines) == height and wrapped_rows_alone(lines, width),
                                  what="the wrapped rows alone at %dx%d%s" % (width, height, name))
        else:
            run.terminal.wait_for(lambda lines: len(lines) == height and rows_alone(lines),
                                  what="the rows alone at %dx%d%s" % (width, height, name))

    def test_each_size_change_leaves_the_two_rows_alone(self):
        run = self.start_display(width=80, height=24)
        for width, height in ((20, 6), (80, 24), (20, 6), (80, 24)):
            self.resize_and_wait_for_the_rows_alone(run, width, height)
        end_with_a_key(self, run)

    def test_a_change_of_one_side_leaves_the_two_rows_alone(self):
        run = self.start_display(width=80, height=24)
        for name, width, height, shown in ONE_SIDE:
            if shown == "rows":
                self.resize_and_wait_for_the_rows_alone(run, width, height, ", " + name)
            else:
                scrolled = scrolled_off(run.terminal)
                run.terminal.tmux("resize-window", "-x", str(width), "-y", str(height))
                run.terminal.wait_for(lambda lines: scrolled_off(run.terminal) >= scrolled + 24,
                                      what="24 rows scrolled off at %dx%d, %s" % (width, height, name))
        end_with_a_key(self, run)

    def test_a_storm_of_window_size_changes_leaves_every_row_whole(self):
        run = self.start_display()
        pid = run.pid()
        for burst in range(10):
            for _ in range(500):
                os.kill(pid, signal.SIGWINCH)
            lines = run.terminal.screen()
            fields(NORMAL_ROW.match(lines[0]))
            fields(STARSHIP_ROW.match(lines[1]))
            self.assertTrue(all(line == "" for line in lines[2:]), lines)
        end_with_a_key(self, run)

    def test_a_resized_terminal_keeps_the_rows_at_the_top(self):
        run = self.start_display()
        run.terminal.tmux("resize-window", "-x", "40", "-y", "10")
        run.terminal.wait_for(lambda lines: len(lines) == 10 and NORMAL_ROW.match(lines[0])
                              and STARSHIP_ROW.match(lines[1]), what="rows in the small window")
        end_with_a_key(self, run)


if __name__ == "__main__":
    unittest.main()
