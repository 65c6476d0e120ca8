"""The program on the Linux kernel's own virtual console (tty1, TERM=linux),
run by a shell with job control there: the keys typed on the VGA console's
keyboard (QMP send-key), the screen's text and cursor read from
/dev/vcsa1. One guest for all of it."""
import unittest

import vm_path  # noqa: F401
from harness.output import BANNER, NORMAL_ROW, STARSHIP_ROW, both_rows, rows_alone  # noqa: E402
from machine import Machine  # noqa: E402
from vt_shell import VtShell  # noqa: E402

# The VGA text mode's character cell, in pixels.
CELL = (9, 16)


class OnTheVirtualConsole(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.machine = Machine(cls)

    def setUp(self):
        self.shell = VtShell(self.machine)
        self.vt = self.machine
        self.shell.clear()

    def test_the_banner_comes_at_the_cursor(self):
        screen = self.shell.start_program()
        self.assertEqual(screen.lines[:5], ["above"] + BANNER + [""])
        self.assertEqual((screen.y, screen.x), (4, 0))
        self.vt.press("ctrl", "c")
        self.shell.wait_for(lambda screen: screen.lines[5].startswith("$"), "the prompt")

    def test_a_key_ends_the_display_with_0_and_is_left_for_the_shell(self):
        screen = self.shell.start_display()
        self.assertTrue(rows_alone(screen.lines), str(screen))
        self.assertEqual((screen.y, screen.x), (2, 0))
        self.shell.wait_for_moving_rows()
        self.vt.press("q")
        self.shell.wait_for(lambda screen: screen.lines[2] == "$ q", "the key left for the shell")
        self.vt.press("backspace")
        self.assertEqual(self.shell.status_and_modes(3), 0)

    def test_ctrl_c_writes_caret_c_and_ends_with_255(self):
        self.shell.start_display()
        self.vt.press("ctrl", "c")
        # Acted on after the next row shown: "^C" over the start of row 2,
        # or on row 3 if it came between the rows.
        screen = self.shell.wait_for(lambda screen: any(line.startswith("$") for line in screen.lines[2:4]),
                               "the prompt after the break")
        self.assertRegex(screen.lines[0], NORMAL_ROW)
        if screen.lines[2] == "^C":
            self.assertRegex(screen.lines[1], STARSHIP_ROW)
            self.assertEqual(screen.lines[3], "$")
            row = 4
        else:
            self.assertRegex(screen.lines[1], r"^\^C is now \d\d:\d\d:\d\d\.\d\d starship time$")
            self.assertEqual(screen.lines[2], "$")
            row = 3
        self.assertEqual(self.shell.status_and_modes(row), 255)

    def test_ctrl_z_stops_it_and_fg_goes_on_with_the_display(self):
        self.shell.start_display()
        self.vt.press("ctrl", "z")
        screen = self.shell.wait_for(lambda screen: any("Stopped" in line for line in screen.lines), "the job to stop")
        row = next(index for index, line in enumerate(screen.lines) if "Stopped" in line)
        # The shell's modes are back while it is stopped.
        self.shell.type_line("stty -a >/tmp/stopped")
        self.shell.wait_for(lambda screen: screen.lines[row + 1].startswith("$ stty") and screen.lines[row + 2] == "$",
                      "the shell's prompt")
        self.assertEqual(self.vt.run("cat /tmp/stopped"), self.vt.run("cat /tmp/before"))
        self.shell.type_line("fg")
        screen = self.shell.wait_for(lambda screen: both_rows(screen.lines) and not any(screen.lines[2:]),
                               "the display on a cleared screen")
        self.shell.wait_for_moving_rows()
        self.vt.press("q")
        self.shell.wait_for(lambda screen: screen.lines[2] == "$ q", "the key left for the shell")
        self.vt.press("backspace")
        self.assertEqual(self.shell.status_and_modes(3), 0)

    def test_a_change_of_the_consoles_size_draws_the_display_anew(self):
        self.shell.start_display()
        self.assertEqual(self.vt.picture_size(), (80 * CELL[0], 25 * CELL[1]))
        for columns, rows in ((60, 20), (80, 25)):
            with self.subTest(columns=columns, rows=rows):
                # Below the rows, what only a drawing anew clears.
                self.vt.run("printf 'left below\\n' >/dev/tty1")
                self.shell.wait_for(lambda screen: "left below" in screen.lines, "the line below the rows")
                self.vt.run("stty -F /dev/tty1 rows %d cols %d" % (rows, columns))
                screen = self.shell.wait_for(lambda screen: (screen.columns, screen.rows) == (columns, rows)
                                       and both_rows(screen.lines) and not any(screen.lines[2:]),
                                       "the display drawn anew at %dx%d" % (columns, rows))
                self.assertEqual((screen.y, screen.x), (2, 0))
                # The VGA's text mode itself changes with it.
                self.assertEqual(self.vt.picture_size(), (columns * CELL[0], rows * CELL[1]))
                self.shell.wait_for_moving_rows()
        self.vt.press("q")
        self.shell.wait_for(lambda screen: screen.lines[2] == "$ q", "the key left for the shell")
        self.vt.press("backspace")
        self.assertEqual(self.shell.status_and_modes(3), 0)

    def test_the_consoles_own_key_sequences_are_one_start_key(self):
        # What the kernel's keyboard map sends for each: F1 to F5 are
        # ESC [ [ A to E there, keypad 5 (without Num Lock) ESC [ G.
        cases = [
            ("f1: ESC [ [ A", ["f1"]),
            ("f5: ESC [ [ E", ["f5"]),
            ("keypad 5: ESC [ G", ["kp_5"]),
            ("home: ESC [ 1 ~", ["home"]),
            ("up: ESC [ A", ["up"]),
            ("alt x: ESC x", ["alt", "x"]),
        ]
        for name, codes in cases:
            with self.subTest(name):
                self.shell.clear()
                self.shell.start_program()
                self.vt.press(*codes)
                # Its rest ends the display after the first pass, with no other
                # key, and nothing of it is left at the prompt.
                screen = self.shell.wait_for(lambda screen: screen.lines[2].startswith("$"), "the display to end")
                self.assertTrue(both_rows(screen.lines), str(screen))
                self.assertEqual(screen.lines[2], "$", str(screen))
                self.assertEqual(self.shell.status_and_modes(3), 0)


if __name__ == "__main__":
    unittest.main()
