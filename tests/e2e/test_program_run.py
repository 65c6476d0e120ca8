"""The program run in a terminal as a person runs it: the banner where the
cursor was, the clocks after the start key, the end by a key, with the
terminal left as found."""
import unittest

from harness.ending import end_with_a_key
from harness.output import BANNER, NORMAL_ROW, STARSHIP_ROW, fields
from harness.poll import stays
from harness.program_run import TerminalTest


class ProgramRunInATerminal(TerminalTest):
    def test_banner_lands_at_the_cursor_without_a_clear(self):
        run = self.start()
        lines = run.wait_for_banner()
        self.assertEqual(lines[0], "first line before the program")
        self.assertEqual(lines[1], "second line before the program")
        self.assertTrue(all(line == "" for line in lines[5:]), lines)
        run.terminal.wait_for_cursor(1, 6)
        self.assertTrue(stays(lambda: run.terminal.screen()[2:5] == BANNER, 0.3), "a clock before the start key")

    def test_start_key_clears_then_rows_one_and_two_show_the_clocks(self):
        run = self.start()
        run.wait_for_banner()
        run.terminal.send("x")
        lines = run.wait_for_display()
        self.assertTrue(all(line == "" for line in lines[2:]), lines)
        run.terminal.wait_for_cursor(1, 3)
        self.assertEqual(len(lines[0]), 33)
        self.assertEqual(len(lines[1]), 35)
        first = fields(NORMAL_ROW.match(lines[0]))
        later = run.terminal.wait_for(lambda l: NORMAL_ROW.match(l[0]) and l[0] != lines[0],
                                      what="the normal row to move")
        fields(NORMAL_ROW.match(later[0]))
        fields(STARSHIP_ROW.match(later[1]))
        self.assertNotEqual(first, fields(NORMAL_ROW.match(later[0])))

    def test_a_key_ends_with_status_zero_and_stays_waiting_for_the_shell(self):
        run = self.start_display()
        end_with_a_key(self, run)
        run.terminal.wait_for_cursor(1, 3)
        lines = run.terminal.screen()
        self.assertRegex(lines[0], NORMAL_ROW)
        self.assertRegex(lines[1], STARSHIP_ROW)
        self.assertEqual(lines[2], "")

    def test_ctrl_s_and_ctrl_q_are_keys_that_end_the_display(self):
        for key, byte in (("C-s", "\x13"), ("C-q", "\x11")):
            with self.subTest(key):
                end_with_a_key(self, self.start_display(), key, byte)

    def test_a_key_typed_ahead_of_the_start_key_ends_after_the_first_pass(self):
        run = self.start()
        run.wait_for_banner()
        run.terminal.send("a", "b")
        result = run.result()
        self.assertEqual(result["status"], 0)
        self.assertEqual(result["left"], "b")
        self.assertLeftAsFound(result)
        run.terminal.wait_for_cursor(1, 3)
        lines = run.terminal.screen()
        self.assertRegex(lines[0], NORMAL_ROW)
        self.assertRegex(lines[1], STARSHIP_ROW)


if __name__ == "__main__":
    unittest.main()
