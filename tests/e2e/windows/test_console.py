"""The Windows build under wine in tmux, driven as a person drives it:
wine's console takes the terminal's keys as key events and passes the
program's output on."""
import unittest

from harness.processes import process_gone
from harness.wine import WineTest


class UnderWine(WineTest):
    def test_closing_the_terminal_ends_the_program_within_a_second(self):
        run = self.start()
        run.wait_for_banner_alone()
        run.terminal.send("x")
        run.wait_for_display()
        pid = run.pid()
        run.terminal.hang_up()
        self.assertTrue(process_gone(pid, 1.0))


if __name__ == "__main__":
    unittest.main()
