"""The Windows console's own control events: Ctrl-Break.

Control events that only the Windows console has, raised inside the
program's console under wine: Ctrl-Break, which tmux cannot type there,
is a break as Ctrl-C is (Ctrl-C's cases are in test_break_key)."""
import unittest

from harness.output import BANNER, NORMAL_ROW, STARSHIP_ROW
from harness.wine import KEY_A, WineTest, whole_caret_c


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
                lines = whole_caret_c(driven.run.terminal.screen())
                if place == "banner":
                    self.assertEqual(lines[2:6], BANNER + ["^C"])
                else:
                    self.assertRegex(lines[0], NORMAL_ROW)
                    self.assertTrue(lines[1].startswith("^C") or (STARSHIP_ROW.match(lines[1]) and lines[2] == "^C"),
                                    lines)
                driven.run.close()


if __name__ == "__main__":
    unittest.main()
