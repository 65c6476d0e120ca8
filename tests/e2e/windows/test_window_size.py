"""A change of the Windows console window's size: the display drawn anew.

A change of the console window's size under wine, made from inside the
program's console (wine's console keeps the size it started with when the
pane is resized): the display is drawn anew, as after a resize on a
terminal. A line written below the rows into the console, as another
program might, shows it: the passes leave it, the drawing anew clears it."""
import unittest

from harness.output import NORMAL_ROW, STARSHIP_ROW
from harness.wine import KEY_A, KEY_Q, OUTPUT, WineTest

MARK = "left by another program"

# (what changes, the window's size after it), one after another from the
# pane's 80 by 25. A console whose output is VT sequences keeps them as
# text in its buffer and hands them on: made shorter than the pane, wine 8's
# at times (3 runs in 30) hands on no more rows at all, so there the height
# is changed only through the console API, whose size query is the same.
SIZES = (
    ("the width alone", 70, 25),
    ("the height alone", 70, 20),
    ("both", 76, 22),
)


def drawn_anew(lines):
    """Whether the display stands drawn anew: both rows at the top, nothing
    below them. With VT output, the mark gone and the normal row at the top
    are all that the pane can show of it: wine's console keeps the
    sequences as text in its buffer, and a change of its window draws that
    buffer again over and below the rows, earlier rows and pieces of them
    at times a row down (wine 10's more than wine 8's)."""
    if OUTPUT == "vt":
        return NORMAL_ROW.match(lines[0]) and not any(MARK in line for line in lines)
    return NORMAL_ROW.match(lines[0]) and STARSHIP_ROW.match(lines[1]) and not any(lines[2:])


class WindowSize(WineTest):
    def test_each_change_of_the_windows_size_draws_the_display_anew(self):
        driven = self.start_driven()
        driven.run.wait_for_banner()
        driven.key(1, KEY_A)
        terminal = driven.run.terminal
        driven.run.wait_for_display()
        for name, columns, rows in SIZES:
            with self.subTest(name):
                if OUTPUT == "vt" and rows != 25:
                    self.skipTest("wine's console with VT output, made shorter, at times shows no more rows")
                driven.say("mark 5 " + MARK)
                # The passes leave it: only a drawing anew clears it.
                terminal.wait_for(lambda lines: MARK in lines[2:], what="the mark below the rows")
                shown = terminal.screen()[0]
                terminal.wait_for(lambda lines: NORMAL_ROW.match(lines[0]) and lines[0] != shown,
                                  what="a pass after the mark")
                self.assertIn(MARK, terminal.screen()[2:])
                count = len(driven.report_lines())
                driven.say("window %d %d" % (columns, rows))
                lines = driven.wait_for_report(
                    lambda lines: any(line.startswith("window ") for line in lines[count:]), "the window's size")
                if [line for line in lines[count:] if line.startswith("window ")][0] != "window %d %d" % (columns,
                                                                                                       rows):
                    self.skipTest("this wine's console keeps its window's size")
                terminal.wait_for(drawn_anew, what="the display drawn anew, the mark cleared", timeout=5)
        driven.key(1, KEY_Q)
        status, before, after = driven.end()
        self.assertEqual(status, 0)
        self.assertEqual(before, after)


if __name__ == "__main__":
    unittest.main()
