"""The program as a job of a shell with job control: Ctrl-Z, fg, bg, kill.

The program as a job of an interactive shell with job control: stopped
with Ctrl-Z and resumed with fg or bg, killed while stopped, started in
the background, and started with a stop signal ignored. Through all of it
the terminal's modes are the shell's whenever the shell has the terminal."""
import shlex
import time
import unittest

from harness.ending import end_with_a_key
from harness.output import BANNER, NORMAL_ROW, both_rows, rows_alone
from harness.processes import bytes_written, process_state, wait_for_state
from harness.program import PROGRAM
from harness.shell import Shell, ShellTest


class CtrlZAndFg(ShellTest):
    """Ctrl-Z and fg under dash, the program the job itself, as when a
    person types its name."""

    shell_name = "dash"

    def test_ctrl_z_gives_the_shell_its_modes_and_fg_resumes_the_display(self):
        self.start_display()
        self.terminal.send("C-z")
        self.shell.wait_for_stopped()
        self.shell.type_line("echo typed-back; " + self.shell.save("stty -g", "stopped"))
        # The shell's echo is back: the command line shows as it is typed.
        self.shell.wait_for_line("$ echo typed-back;", "the shell's echo")
        self.terminal.wait_for(lambda lines: "typed-back" in lines, what="the command's output")
        self.shell.type_line("fg")
        moved = self.terminal.wait_for(lambda lines: NORMAL_ROW.match(lines[0]), what="the display again")
        self.terminal.wait_for(lambda lines: lines[0] != moved[0] and NORMAL_ROW.match(lines[0]),
                               what="the clock to go on")
        # Enter ends it: the key stays for the shell, as an empty command
        # line (dash, which has no line editor, would take a q typed while
        # echo was off as the start of the next command).
        end_with_a_key(self, self.shell, "Enter")
        self.assertEqual(self.shell.file("stopped"), self.shell.file("before"))


class KillingAStoppedJob(ShellTest):
    """bash's kill of a stopped job: the signal, then SIGCONT."""

    def test_kill_ends_the_stopped_job_without_fg(self):
        cases = [("banner", "kill %1", "Terminated"), ("display", "kill %1", "Terminated"),
                 ("banner", "kill -HUP %1", "Hangup"), ("display", "kill -HUP %1", "Hangup")]
        for place, command, notice in cases:
            with self.subTest(place=place, command=command):
                self.stop_the_clock(place)
                self.shell.type_line(command)
                # Half a second later the job must be gone, by the signal sent:
                # bash tells of its end once, before a prompt or in the list.
                # Read from a file and by the notice's word alone, which the
                # pane's width and the length of the program's path leave be.
                self.shell.type_line("sleep 0.5; %s; %s" % (self.shell.save("jobs", "jobs"),
                                                            self.shell.save("stty -g", "after")))
                after = self.shell.take("after")
                listed = self.shell.take("jobs").splitlines()
                self.assertTrue(all(notice in line for line in listed), listed)
                if not listed:
                    self.terminal.wait_for(lambda lines: any(notice in line for line in lines),
                                           what="the notice of the job's end")
                self.assertEqual(after, self.shell.take("before"))

    def test_an_interrupt_sent_to_the_stopped_job_ends_it_once_continued_as_the_break_key(self):
        # bash sends no SIGCONT after SIGINT, so the job stays stopped, as
        # any job does, until fg or bg. After fg the terminal is the job's,
        # and the break writes "^C" there; after bg it is the shell's, and
        # the break only ends the job, at once and without a word, instead
        # of stopping it again.
        for place in ("banner", "display"):
            for going_on in ("fg", "bg"):
                with self.subTest(place=place, going_on=going_on):
                    self.stop_the_clock(place)
                    self.shell.type_line("kill -INT %1")
                    if going_on == "fg":
                        self.shell.type_line("fg")
                        self.terminal.wait_for(lambda lines: "^C" in "".join(lines), what="^C")
                        self.shell.type_line("echo status=$?; " + self.shell.save("stty -g", "after"))
                        self.shell.wait_for_line("status=255")
                    else:
                        # wait ends when the job ends or stops again. One that
                        # stopped again is not left for the next case, nor is
                        # the notice of its end.
                        self.shell.type_line("bg; wait %%1; %s; %s; p=$(jobs -p %%1 2>/dev/null) && "
                                             "{ disown %%1; kill -KILL $p; } 2>/dev/null"
                                             % (self.shell.save("echo $?", "status"), self.shell.save("stty -g", "after")))
                        self.assertEqual(self.shell.take("status").strip(), "255", "not ended by the break")
                    self.assertEqual(self.shell.take("after"), self.shell.take("before"))
                    if going_on == "bg":
                        self.assertFalse(any("^C" in line for line in self.terminal.screen()))

    def test_bg_stops_it_again_until_fg(self):
        self.stop_the_clock("display")
        self.shell.type_line("bg")
        self.shell.type_line("sleep 0.5; echo pid=$(jobs -p %%1); %s" % self.shell.save("stty -g", "after"))
        pid = int(self.shell.wait_for_line("pid=", "the job's pid")[4:])
        self.assertEqual(process_state(pid), "T")
        self.assertEqual(self.shell.take("after"), self.shell.file("before"))
        self.shell.type_line("fg")
        self.wait_for_moving_rows()
        end_with_a_key(self, self.shell)


class StartedInTheBackground(unittest.TestCase):
    """Started as a background job, the program waits, stopped, until it is
    the terminal's foreground job, and only then reads the modes to give
    back: read before, they would be the shell's line editor's."""

    def test_fg_then_the_display_gives_back_the_modes_the_shell_runs_commands_with(self):
        for name in ("bash", "zsh"):
            with self.subTest(name):
                shell = Shell(name)
                self.addCleanup(shell.close)
                shell.type_line(shell.save("stty -g", "before"))
                found = shell.file("before")
                shell.clear()
                shell.type_line("(sleep 0.5; %s; %s) &" % (shlex.quote(PROGRAM), shell.save("stty -g", "after")))
                pid = shell.program_pid()
                # Stopped as a background job is, without a word on the screen.
                wait_for_state(pid, lambda state: state == "T", what="the background job to stop")
                self.assertFalse(any(BANNER[0] in line for line in shell.terminal.screen()))
                shell.type_line("fg")
                shell.terminal.wait_for(lambda lines: BANNER[0] in lines, what="the banner after fg")
                shell.terminal.send("x")
                shell.wait_for_display()
                shell.terminal.send("q")
                self.assertEqual(shell.file("after"), found)
                shell.close()


def with_ignored(name):
    """The command line that starts the program with signal name ignored."""
    return "sh -c %s %s" % (shlex.quote('trap "" %s; exec "$0"' % name), shlex.quote(PROGRAM))


class WithAStopSignalIgnored(ShellTest):
    """Started with a stop signal ignored: Ctrl-Z cannot stop it, and sent
    on with bg it cannot stop again, so it waits in the background, writing
    nothing and touching nothing of the terminal's, until fg."""

    def test_ctrl_z_with_sigtstp_ignored_leaves_the_display_running(self):
        self.start_display(with_ignored("TSTP"))
        self.wait_for_moving_rows()
        self.terminal.send("C-z")
        self.wait_for_moving_rows()
        self.assertFalse(any("Stopped" in line for line in self.terminal.screen()))
        end_with_a_key(self, self.shell)

    def test_bg_with_sigttou_ignored_leaves_the_modes_alone_until_fg(self):
        self.start_display(with_ignored("TTOU"))
        self.wait_for_moving_rows()
        self.terminal.send("C-z")
        self.shell.wait_for_stopped()
        # One line, so that no key of the shell's is waiting while the job
        # runs on in the background, where it cannot stop again; fg once
        # the test has seen it run.
        self.shell.type_line("bg; %s; %s; until [ -e %s ]; do sleep 0.05; done; fg"
                             % (self.shell.save("jobs -p %1", "pid"), self.shell.save("stty -g", "background"),
                                shlex.quote(self.shell.path("go"))))
        pid = int(self.shell.file("pid"))
        # Not stopped but asleep, and not a byte written while the shell has
        # the terminal: for as long as ten passes would take, twice.
        for _ in range(2):
            written = bytes_written(pid)
            time.sleep(10 * 0.0072)
            self.assertEqual(bytes_written(pid), written, "written in the background")
            wait_for_state(pid, lambda state: state == "S", what="the job to wait asleep in the background")
        self.assertEqual(self.shell.file("background"), self.shell.file("before"))
        open(self.shell.path("go"), "w").close()
        # fg sends a running job no SIGCONT: the program finds the terminal
        # its own again and draws the display anew over the shell's echo of
        # the job, and a key ends it. A key typed before fg would be a key
        # typed ahead, ending the display before any redraw.
        self.terminal.wait_for(lambda lines: both_rows(lines) and rows_alone(lines),
                               what="the rows alone after fg")
        self.wait_for_moving_rows()
        end_with_a_key(self, self.shell)


if __name__ == "__main__":
    unittest.main()
