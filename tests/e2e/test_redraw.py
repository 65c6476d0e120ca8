"""After a stop and after a resize, the display is drawn anew: the two
rows stand alone on the screen, as after the start."""
import os
import signal
import unittest

from harness.ending import end_with_a_key
from harness.output import BANNER, NORMAL_ROW, STARSHIP_ROW, fields, rows_alone
from harness.processes import process_state, wait_for_state
from harness.program_run import TerminalTest
from harness.shell import Shell, ShellTest


def notice_and_prompt(lines):
    """A shell's notice of a stopped job (bash and dash: Stopped, zsh:
    suspended), and its prompt after it."""
    notices = [at for at, line in enumerate(lines) if "Stopped" in line or "suspended" in line]
    return bool(notices) and any(line.startswith("$") for line in lines[notices[0] + 1:])


def wrapped_rows_alone(lines, columns):
    """Both rows wrapped at columns, each on two rows, and nothing else."""
    fields(NORMAL_ROW.match(lines[0] + lines[1]))
    fields(STARSHIP_ROW.match(lines[2] + lines[3]))
    return len(lines[0]) == columns and len(lines[2]) == columns and all(line == "" for line in lines[4:])


def scrolled_off(terminal):
    """The rows that have gone into the pane's history."""
    return int(terminal.tmux("display-message", "-p", "#{history_size}"))


# One side at a time, from 80x24; not drawn anew, each would leave some of
# what was on the screen. A narrower pane rewraps the rows and keeps the
# cursor's row, so the rows move up and the starship row's tail stays
# beside the normal row's; a wider one rejoins them, below the new rows.
# A pane too low for the rows and the cursor's row under them has a row
# scrolled off with every pass (nothing to see there but that), and one
# made higher again brings back, at the top, what scrolled off.
ONE_SIDE = [
    ("the width alone, narrower", 20, 24, "rows"),
    ("the width alone, wider", 80, 24, "rows"),
    ("the height alone, too low", 80, 2, "scrolling"),
    ("the height alone, higher", 80, 24, "rows"),
]


class RedrawAfterAResize(TerminalTest):
    def resize_and_wait_for_the_rows_alone(self, run, width, height, name=""):
        run.terminal.tmux("resize-window", "-x", str(width), "-y", str(height))
        if width == 20:
            run.terminal.wait_for(lambda lines: len(lines) == height and wrapped_rows_alone(lines, width),
                                  what="the wrapped rows alone at %dx%d%s" % (width, height, name))
        else:
            run.terminal.wait_for(lambda lines: len(lines) == height and rows_alone(lines),
                                  what="the rows alone at %dx%d%s" % (width, height, name))

    def test_each_size_change_leaves_the_two_rows_alone(self):
        run = self.start_display(width=80, height=24)
        for width, height in ((20, 6), (80, 24), (20, 6), (80, 24)):
            self.resize_and_wait_for_the_rows_alone(run, width, height)
        end_with_a_key(self, run)

    def test_a_change_of_one_side_leaves_the_two_rows_alone(self):
        run = self.start_display(width=80, height=24)
        for name, width, height, shown in ONE_SIDE:
            if shown == "rows":
                self.resize_and_wait_for_the_rows_alone(run, width, height, ", " + name)
            else:
                scrolled = scrolled_off(run.terminal)
                run.terminal.tmux("resize-window", "-x", str(width), "-y", str(height))
                run.terminal.wait_for(lambda lines: scrolled_off(run.terminal) >= scrolled + 24,
                                      what="24 rows scrolled off at %dx%d, %s" % (width, height, name))
        end_with_a_key(self, run)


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


    def test_fg_after_a_stop_by_another_signal_draws_the_display_anew(self):
        # Stopped other than by Ctrl-Z (kill, a debugger, a tool that pauses
        # jobs), the program gives nothing back first; the shell prints its
        # notice and prompt over the display all the same. (A SIGSTOP under
        # dash, which reads its commands in whatever modes it finds, leaves
        # no trace the program can see.)
        cases = [("bash", signal.SIGSTOP), ("bash", signal.SIGTTIN), ("zsh", signal.SIGSTOP),
                 ("dash", signal.SIGTTIN)]
        for name, signo in cases:
            with self.subTest(shell=name, signal=signal.Signals(signo).name):
                shell = Shell(name)
                self.addCleanup(shell.close)
                shell.type_line(shell.save("stty -g", "before"))
                shell.clear()
                shell.start_program()
                shell.terminal.send("x")
                shell.terminal.wait_for(rows_alone, what="the display")
                os.kill(shell.program_pid(), signo)
                shell.terminal.wait_for(notice_and_prompt, what="the shell's notice and prompt")
                shell.type_line("fg")
                shell.terminal.wait_for(rows_alone, what="the rows alone after fg")
                # Enter, which dash, with no line editor, takes as an empty
                # line: a q typed while echo was off would begin its next one.
                end_with_a_key(self, shell, "Enter")
                shell.close()


if __name__ == "__main__":
    unittest.main()
