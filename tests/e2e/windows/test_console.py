"""The Windows build under wine in tmux, driven as a person drives it:
wine's console takes the terminal's keys as key events and passes the
program's output on."""
import unittest

from harness.output import BANNER, NORMAL_ROW, STARSHIP_ROW, fields
from harness.poll import stays
from harness.processes import process_gone
from harness.wine import WineTest


class UnderWine(WineTest):
    def test_banner_then_both_rows_at_the_top_moving_until_a_key_ends_with_0(self):
        run = self.start()
        run.wait_for_banner_alone()
        self.assertTrue(stays(lambda: run.terminal.screen()[2:5] == BANNER, 0.3), "a clock before the start key")
        run.terminal.send("x")
        first = run.wait_for_display()
        self.assertTrue(all(line == "" for line in first[2:]), first)
        later = run.terminal.wait_for(lambda lines: NORMAL_ROW.match(lines[0]) and lines[0] != first[0],
                                      what="the normal row to move")
        fields(NORMAL_ROW.match(later[0]))
        fields(STARSHIP_ROW.match(later[1]))
        run.terminal.send("q")
        result = run.result(timeout=20)
        self.assertEqual(result["status"], 0)
        self.assertLeftAsFound(result, run)

    def test_a_cursor_key_to_start_ends_after_one_pass(self):
        run = self.start()
        run.wait_for_banner_alone()
        run.terminal.send("Up")
        result = run.result(timeout=20)
        self.assertEqual(result["status"], 0)
        lines = run.terminal.screen()
        self.assertRegex(lines[0], NORMAL_ROW)
        self.assertRegex(lines[1], STARSHIP_ROW)

    def test_a_lone_escape_is_one_key(self):
        run = self.start()
        run.wait_for_banner_alone()
        run.terminal.send("Escape")
        run.wait_for_display()
        self.assertTrue(stays(lambda: not run.ended(), 0.5), "the display ended after its first pass")
        run.terminal.send("q")
        self.assertEqual(run.result(timeout=20)["status"], 0)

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
