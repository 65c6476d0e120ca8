import time
import unittest

from harness import BANNER, NORMAL_ROW, STARSHIP_ROW, TerminalTest, fields


class ProgramRunInATerminal(TerminalTest):
    def test_banner_lands_at_the_cursor_without_a_clear(self):
        run = self.start()
        lines = run.wait_for_banner()
        self.assertEqual(lines[0], "first line before the program")
        self.assertEqual(lines[1], "second line before the program")
        self.assertTrue(all(line == "" for line in lines[5:]), lines)
        self.assertEqual(run.terminal.cursor(), (1, 6))
        time.sleep(0.3)
        self.assertEqual(run.terminal.screen()[2:5], BANNER, "no clock before the start key")

    def test_start_key_clears_then_rows_one_and_two_show_the_clocks(self):
        run = self.start()
        run.wait_for_banner()
        run.terminal.send("x")
        lines = run.wait_for_display()
        self.assertTrue(all(line == "" for line in lines[2:]), lines)
        self.assertEqual(run.terminal.cursor(), (1, 3))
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
        run.terminal.send("q")
        result = run.result()
        self.assertEqual(result["status"], 0)
        self.assertEqual(result["left"], "q")
        self.assertLeftAsFound(result)
        lines = run.terminal.screen()
        self.assertRegex(lines[0], NORMAL_ROW)
        self.assertRegex(lines[1], STARSHIP_ROW)
        self.assertEqual(lines[2], "")
        self.assertEqual(run.terminal.cursor(), (1, 3))

    def test_ctrl_c_at_the_start_key_writes_caret_c_and_ends_255(self):
        run = self.start()
        run.wait_for_banner()
        run.terminal.send("C-c")
        result = run.result()
        self.assertEqual(result["status"], 255)
        self.assertEqual(result["left"], "")
        self.assertLeftAsFound(result)
        lines = run.terminal.screen()
        self.assertEqual(lines[2:6], BANNER + ["^C"])
        self.assertEqual(run.terminal.cursor(), (1, 7))

    def test_ctrl_c_during_the_display_writes_caret_c_at_the_next_line_end_and_ends_255(self):
        run = self.start_display()
        run.terminal.send("C-c")
        result = run.result()
        self.assertEqual(result["status"], 255)
        self.assertLeftAsFound(result)
        lines = run.terminal.screen()
        self.assertRegex(lines[0], NORMAL_ROW)
        # The press is acted on after the next row shown: almost always the
        # normal row, so "^C" lands over the start of row 2, unless it came
        # between the two rows.
        if lines[2] == "^C":
            self.assertRegex(lines[1], STARSHIP_ROW)
            self.assertEqual(run.terminal.cursor(), (1, 4))
        else:
            self.assertRegex(lines[1], r"^\^C is now \d\d:\d\d:\d\d\.\d\d starship time$")
            self.assertEqual(lines[2], "")
            self.assertEqual(run.terminal.cursor(), (1, 3))

    def test_ctrl_s_and_ctrl_q_are_keys_that_end_the_display(self):
        for key, byte in (("C-s", "\x13"), ("C-q", "\x11")):
            with self.subTest(key):
                run = self.start_display()
                run.terminal.send(key)
                result = run.result()
                self.assertEqual(result["status"], 0)
                self.assertEqual(result["left"], byte)
                self.assertLeftAsFound(result)

    def test_keys_from_a_pipe_leave_the_terminal_without_echo_and_one_caret_c(self):
        # As in "sleep 30 | starship-clock": the pipe never brings a key.
        run = self.start(env={"RUNNER_STDIN": "pipe"})
        run.wait_for_banner()
        run.terminal.send("a", "b", "c")
        time.sleep(0.3)
        self.assertEqual(run.terminal.screen()[5], "", "typed keys echoed")
        run.terminal.send("C-c")
        result = run.result()
        self.assertEqual(result["status"], 255)
        self.assertLeftAsFound(result)
        self.assertEqual(run.terminal.screen()[2:7], BANNER + ["^C", ""])

    def test_a_key_typed_ahead_of_the_start_key_ends_after_the_first_pass(self):
        run = self.start()
        run.wait_for_banner()
        run.terminal.send("a", "b")
        result = run.result()
        self.assertEqual(result["status"], 0)
        self.assertEqual(result["left"], "b")
        self.assertLeftAsFound(result)
        lines = run.terminal.screen()
        self.assertRegex(lines[0], NORMAL_ROW)
        self.assertRegex(lines[1], STARSHIP_ROW)


if __name__ == "__main__":
    unittest.main()
