"""The display drawn anew after a stop.

After a stop, the display is drawn anew once the job goes on: the two
rows stand alone on the screen, as after the start (after a resize: see
test_resize)."""
import os
import signal
import unittest

from harness.ending import end_with_a_key
from harness.output import BANNER, rows_alone
from harness.processes import process_state, wait_for_state
from harness.shell import SHELLS, Shell, ShellTest, stopped_notice


def notice_and_prompt(lines):
    """A shell's notice of a stopped job (bash, dash and mksh: Stopped, zsh:
    suspended, fish: has stopped), and its prompt after it."""
    notices = [at for at, line in enumerate(lines) if stopped_notice(line)]
    return bool(notices) and any(line.startswith("$") for line in lines[notices[0] + 1:])


class RedrawAfterAStop(ShellTest):
    def start_and_stop(self, place):
        """The program as the shell's job, stopped with Ctrl-Z at place; its pid."""
        self.stop_the_clock(place)
        self.shell.type_line("echo pid=$(jobs -p %1)")
        return int(self.shell.wait_for_line("pid=", "the job's pid")[4:])

    def test_fg_draws_the_display_anew(self):
        self.start_and_stop("display")
        self.shell.type_line("fg")
        self.terminal.wait_for(rows_alone, what="the rows alone after fg")
        end_with_a_key(self, self.shell)

    def test_fg_at_the_banner_leaves_the_banner_and_the_start_clears_as_ever(self):
        pid = self.start_and_stop("banner")
        self.shell.type_line("fg")
        wait_for_state(pid, lambda state: state not in ("T", None), what="the job to go on")
        # Back at its key read: nothing is cleared before the start key.
        wait_for_state(pid, lambda state: state == "S", what="the key read")
        lines = self.terminal.screen()
        self.assertIn(BANNER[0], lines, "the banner was wiped")
        at = lines.index(BANNER[0])
        self.assertEqual(lines[at:at + 3], BANNER, lines)
        self.assertTrue(any("Stopped" in line for line in lines), lines)
        self.assertEqual(process_state(pid), "S")
        self.terminal.send("x")
        self.terminal.wait_for(rows_alone, what="the rows alone after the start key")
        end_with_a_key(self, self.shell)


    def test_fg_after_any_stop_draws_the_display_anew_in_every_shell(self):
        # Ctrl-Z, a SIGTTIN sent with kill, and a stop other than by the
        # program's own hand (SIGSTOP: kill, a debugger, a tool that pauses
        # jobs), after which it gives nothing back first; the shell prints
        # its notice and prompt over the display all the same. Some shells
        # set modes of their own at their prompt (bash, zsh), some none
        # (dash), some give the job its own back at fg (mksh, fish): the
        # rows stand alone after fg in every one.
        for name in SHELLS:
            for how in ("Ctrl-Z", signal.SIGTTIN, signal.SIGSTOP):
                with self.subTest(shell=name, stop=how if how == "Ctrl-Z" else signal.Signals(how).name):
                    shell = Shell(name)
                    self.addCleanup(shell.close)
                    shell.type_line(shell.save("stty -g", "before"))
                    shell.clear()
                    shell.start_program()
                    shell.terminal.send("x")
                    shell.terminal.wait_for(rows_alone, what="the display")
                    if how == "Ctrl-Z":
                        shell.terminal.send("C-z")
                    else:
                        os.kill(shell.program_pid(), how)
                    shell.terminal.wait_for(notice_and_prompt, what="the shell's notice and prompt")
                    shell.type_line("fg")
                    shell.terminal.wait_for(rows_alone, what="the rows alone after fg")
                    # Enter, which dash, with no line editor, takes as an
                    # empty line: a q typed while echo was off would begin
                    # its next one.
                    end_with_a_key(self, shell, "Enter")
                    shell.close()


if __name__ == "__main__":
    unittest.main()
