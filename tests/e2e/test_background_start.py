"""Started as a background job, the program waits, stopped, until it is
the terminal's foreground job, and only then reads the modes to give back:
read before, they would be the shell's line editor's."""
import unittest

from harness import BANNER, NORMAL_ROW, PROGRAM, STARSHIP_ROW
from shells import Shell, wait_for_program, wait_for_state


class StartedInTheBackground(unittest.TestCase):
    def test_fg_then_the_display_gives_back_the_modes_the_shell_runs_commands_with(self):
        for name in ("bash", "zsh"):
            with self.subTest(name):
                shell = Shell(name)
                self.addCleanup(shell.close)
                directory = shell.dir
                shell.type_line("stty -g > %s/before" % directory)
                found = shell.file("before")
                shell.clear()
                shell.type_line("(sleep 0.5; %s; stty -g > %s/after) &" % (PROGRAM, directory))
                pid = wait_for_program(shell.terminal.pane_pid(), PROGRAM)
                # Stopped as a background job is, without a word on the screen.
                wait_for_state(pid, lambda state: state == "T", what="the background job to stop")
                self.assertFalse(any(BANNER[0] in line for line in shell.terminal.screen()))
                shell.type_line("fg")
                shell.terminal.wait_for(lambda lines: BANNER[0] in lines, what="the banner after fg")
                shell.terminal.send("x")
                shell.terminal.wait_for(lambda lines: NORMAL_ROW.match(lines[0]) and STARSHIP_ROW.match(lines[1]),
                                        what="the display")
                shell.terminal.send("q")
                self.assertEqual(shell.file("after"), found)
                shell.close()


if __name__ == "__main__":
    unittest.main()
