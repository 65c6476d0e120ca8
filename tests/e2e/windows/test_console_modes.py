"""The Windows console's modes, asked for and given back.

The console's modes under wine, read from inside the program's console:
what the program asks for while it runs, and that it gives back what it
found, however it ends."""
import unittest

from harness.output import NORMAL_ROW, STARSHIP_ROW
from harness.wine import (ENABLE_ECHO_INPUT, ENABLE_LINE_INPUT, ENABLE_PROCESSED_INPUT,
                                  ENABLE_VIRTUAL_TERMINAL_PROCESSING, KEY_A, KEY_Q, OUTPUT, WineTest)

# Wine's own modes at the start, and another set, VT processing off in both
# as on a console before Windows 10.
FOUND_OUTPUT_MODES = (None, 0x1)


class ConsoleModes(WineTest):
    def start_display(self, output_mode=None):
        driven = self.start_driven(before_start=[] if output_mode is None else ["output-mode %#x" % output_mode])
        driven.run.wait_for_banner()
        driven.key(1, KEY_A)
        driven.run.wait_for_display()
        return driven

    def test_keys_one_at_a_time_without_echo_and_the_screen_through_vt_where_the_console_has_it(self):
        for found in FOUND_OUTPUT_MODES:
            with self.subTest(found_output_mode=found):
                driven = self.start_display(found)
                input_mode, output_mode = driven.modes_now()
                self.assertFalse(input_mode & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), hex(input_mode))
                self.assertTrue(input_mode & ENABLE_PROCESSED_INPUT, "Ctrl-C must reach the program as a break")
                if OUTPUT == "vt":
                    self.assertTrue(output_mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING, hex(output_mode))
                driven.key(1, KEY_Q)
                status, before, after = driven.end()
                self.assertEqual(status, 0)
                self.assertFalse(before[1] & ENABLE_VIRTUAL_TERMINAL_PROCESSING)
                if OUTPUT != "vt":
                    self.assertEqual(output_mode, before[1], "the console API's way changes no output mode")
                lines = driven.run.terminal.screen()
                self.assertRegex(lines[0], NORMAL_ROW)
                self.assertRegex(lines[1], STARSHIP_ROW)
                driven.run.close()

    def test_the_modes_found_are_given_back_after_a_key_ctrl_c_and_ctrl_break(self):
        for ending, status in (("key", 0), ("ctrl-c", 255), ("ctrl-break", 255)):
            for place in ("banner", "display"):
                if ending == "key" and place == "banner":
                    continue
                with self.subTest(ending=ending, place=place):
                    driven = self.start_driven()
                    driven.run.wait_for_banner()
                    if place == "display":
                        driven.key(1, KEY_A)
                        driven.run.wait_for_display()
                    driven.modes_now()
                    if ending == "key":
                        driven.key(1, KEY_Q)
                    else:
                        driven.say(ending)
                    ended, before, after = driven.end()
                    self.assertEqual(ended, status)
                    self.assertEqual([hex(mode) for mode in after], [hex(mode) for mode in before])
                    driven.run.close()


if __name__ == "__main__":
    unittest.main()
