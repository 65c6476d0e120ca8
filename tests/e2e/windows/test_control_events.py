"""Control events raised inside the program's console under wine: Ctrl-Break,
which tmux cannot type there, and Ctrl-C while the screen takes nothing."""
import os
import signal
import unittest

from harness.output import BANNER, NORMAL_ROW, STARSHIP_ROW
from harness.processes import wait_until_writes_stand_still
from harness.wine import KEY_A, WineTest, console_host


class ControlEvents(WineTest):
    def test_ctrl_break_writes_caret_c_and_ends_255_as_ctrl_c_does(self):
        for place in ("banner", "display"):
            with self.subTest(place):
                driven = self.start_driven()
                driven.run.wait_for_banner()
                if place == "display":
                    driven.key(1, KEY_A)
                    driven.run.wait_for_display()
                driven.say("ctrl-break")
                self.assertEqual(driven.end()[0], 255)
                lines = driven.run.terminal.screen()
                if place == "banner":
                    self.assertEqual(lines[2:6], BANNER + ["^C"])
                else:
                    self.assertRegex(lines[0], NORMAL_ROW)
                    self.assertTrue(lines[1].startswith("^C") or (STARSHIP_ROW.match(lines[1]) and lines[2] == "^C"),
                                    lines)
                driven.run.close()

    def test_ctrl_c_while_a_write_of_the_screen_waits_ends_255_once_the_screen_takes_it(self):
        driven = self.start_driven()
        driven.run.wait_for_banner()
        driven.key(1, KEY_A)
        driven.run.wait_for_display()
        terminal = driven.run.terminal
        # The tmux server stopped reads nothing of the pane: wine's console
        # waits in its write to the terminal, and the program in its own.
        server = int(terminal.tmux("display-message", "-p", "#{pid}").strip())
        console = console_host(terminal)
        os.kill(server, signal.SIGSTOP)
        try:
            wait_until_writes_stand_still(console)
            driven.say("ctrl-c")
            driven.wait_for_report(lambda lines: "raised ctrl-c" in lines, "the Ctrl-C")
        finally:
            os.kill(server, signal.SIGCONT)
        self.assertEqual(driven.end()[0], 255)
        lines = terminal.screen()
        self.assertRegex(lines[0], NORMAL_ROW)
        self.assertTrue(lines[1].startswith("^C") or (STARSHIP_ROW.match(lines[1]) and lines[2] == "^C"), lines)


if __name__ == "__main__":
    unittest.main()
