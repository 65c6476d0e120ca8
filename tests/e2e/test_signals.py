import os
import signal
import subprocess
import time
import unittest

from harness import (BANNER, NORMAL_ROW, PROGRAM, STARSHIP_ROW, Terminal, TerminalTest, fields,
                     process_gone, process_state, program_signal)


class SignalsInATerminal(TerminalTest):
    def assertDiesOf(self, names, press=None):
        """Each signal, sent during the display (or pressed as a key),
        kills the program by that signal with the modes given back."""
        for name in [name for name in names if hasattr(signal, name)]:
            with self.subTest(name):
                run = self.start_display()
                if press and name in press:
                    run.terminal.send(press[name])
                else:
                    os.kill(run.pid(), program_signal(name)[0])
                result = run.result()
                self.assertEqual(result["status"], -program_signal(name)[1])
                self.assertLeftAsFound(result)

    def test_termination_signals_give_back_the_modes_and_kill_the_program_with_the_same_signal(self):
        self.assertDiesOf(["SIGTERM", "SIGHUP", "SIGQUIT"], press={"SIGQUIT": "C-\\"})

    def test_every_other_signal_that_would_end_it_gives_back_the_modes_first(self):
        self.assertDiesOf(["SIGUSR1", "SIGUSR2", "SIGALRM", "SIGVTALRM", "SIGPROF", "SIGXCPU", "SIGIO", "SIGPWR",
                           "SIGSTKFLT", "SIGRTMIN", "SIGRTMAX"])

    def test_fault_signals_restore_the_modes_before_the_default_action(self):
        self.assertDiesOf(["SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT"])

    def test_a_storm_of_window_size_changes_leaves_every_row_whole(self):
        run = self.start_display()
        pid = run.pid()
        for burst in range(10):
            for _ in range(500):
                os.kill(pid, signal.SIGWINCH)
            lines = run.terminal.screen()
            fields(NORMAL_ROW.match(lines[0]))
            fields(STARSHIP_ROW.match(lines[1]))
            self.assertTrue(all(line == "" for line in lines[2:]), lines)
        run.terminal.send("q")
        result = run.result()
        self.assertEqual(result["status"], 0)
        self.assertEqual(result["left"], "q")
        self.assertLeftAsFound(result)

    def test_a_resized_terminal_keeps_the_rows_at_the_top(self):
        run = self.start_display()
        run.terminal.tmux("resize-window", "-x", "40", "-y", "10")
        run.terminal.wait_for(lambda lines: len(lines) == 10 and NORMAL_ROW.match(lines[0])
                              and STARSHIP_ROW.match(lines[1]), what="rows in the small window")
        run.terminal.send("q")
        self.assertEqual(run.result()["status"], 0)

    def test_closing_the_terminal_ends_the_program_within_a_second(self):
        run = self.start_display()
        pid = run.pid()
        run.terminal.close()
        self.assertTrue(process_gone(pid, 1.0))

    def test_closing_the_terminal_kills_the_program_by_its_hangup(self):
        # The runner passes the hangup on, as the shell in a closed window does.
        for place in ("banner", "display"):
            with self.subTest(place):
                run = self.start()
                run.wait_for_banner()
                if place == "display":
                    run.terminal.send("x")
                    run.wait_for_display()
                run.terminal.close()
                self.assertEqual(run.result()["status"], -signal.SIGHUP)


class ShellTest(unittest.TestCase):
    """An interactive job-control shell in a fresh terminal."""

    shell = "dash -i"

    def setUp(self):
        self.terminal = Terminal("env PS1='$ ' " + self.shell)
        self.addCleanup(self.terminal.close)
        self.terminal.wait_for(lambda lines: lines[0].startswith("$"), what="the prompt")

    def type_line(self, text):
        self.terminal.send("-l", text)
        self.terminal.send("Enter")


class JobControl(ShellTest):
    """Ctrl-Z and fg under an interactive job-control shell."""

    def test_ctrl_z_gives_the_shell_its_modes_and_fg_resumes_the_display(self):
        directory = self.terminal.dir
        self.type_line("stty -g > %s/before; clear" % directory)
        self.terminal.wait_for(lambda lines: lines[0] == "$", what="the cleared prompt")
        # The program is the job itself, as when a person types its name.
        self.type_line(PROGRAM)
        self.terminal.wait_for(lambda lines: BANNER[0] in lines, what="the banner")
        self.terminal.send("x")
        self.terminal.wait_for(lambda lines: NORMAL_ROW.match(lines[0]) and STARSHIP_ROW.match(lines[1]),
                               what="the display")
        self.terminal.send("C-z")
        self.terminal.wait_for(lambda lines: any("Stopped" in line for line in lines), what="the job to stop")
        self.type_line("echo typed-back; stty -g > %s/stopped" % directory)
        # The shell's echo is back: the command line shows as it is typed.
        self.terminal.wait_for(lambda lines: any(line.startswith("$ echo typed-back;") for line in lines),
                               what="the shell's echo")
        self.terminal.wait_for(lambda lines: "typed-back" in lines, what="the command's output")
        self.type_line("fg")
        moved = self.terminal.wait_for(lambda lines: NORMAL_ROW.match(lines[0]), what="the display again")
        self.terminal.wait_for(lambda lines: lines[0] != moved[0] and NORMAL_ROW.match(lines[0]),
                               what="the clock to go on")
        # Enter ends it: the key stays for the shell, as an empty command line.
        self.terminal.send("Enter")
        # Type on only once the shell is back: typed ahead, no echo is due.
        self.terminal.wait_for(lambda lines: lines[2].startswith("$"), what="the prompt after the display")
        self.type_line("echo status=$?; stty -g > %s/after" % directory)
        # Printed over what the screen held there: only its start is ours.
        self.terminal.wait_for(lambda lines: any(line.startswith("status=0") for line in lines),
                               what="status 0")
        self.terminal.wait_for(lambda lines: os.path.exists(directory + "/after"), what="stty after")
        time.sleep(0.2)
        with open(directory + "/before") as before, open(directory + "/stopped") as stopped, \
                open(directory + "/after") as after:
            found = before.read()
            self.assertEqual(stopped.read(), found)
            self.assertEqual(after.read(), found)


class KillingAStoppedJob(ShellTest):
    """bash's kill of a stopped job: the signal, then SIGCONT."""

    shell = "bash --norc --noprofile -i"

    def stop_the_clock(self, place):
        """The program as bash's job, stopped with Ctrl-Z at place."""
        self.type_line("stty -g > %s/before; clear; %s" % (self.terminal.dir, PROGRAM))
        self.terminal.wait_for(lambda lines: BANNER[0] in lines, what="the banner")
        if place == "display":
            self.terminal.send("x")
            self.terminal.wait_for(lambda lines: NORMAL_ROW.match(lines[0]) and STARSHIP_ROW.match(lines[1]),
                                   what="the display")
        self.terminal.send("C-z")
        self.terminal.wait_for(lambda lines: any("Stopped" in line for line in lines), what="the job to stop")

    def modes(self, name):
        self.terminal.wait_for(lambda lines: os.path.exists("%s/%s" % (self.terminal.dir, name)),
                               what="stty -g > " + name)
        time.sleep(0.1)
        with open("%s/%s" % (self.terminal.dir, name)) as saved:
            return saved.read()

    def test_kill_ends_the_stopped_job_without_fg(self):
        cases = [("banner", "kill %1", "Terminated"), ("display", "kill %1", "Terminated"),
                 ("banner", "kill -HUP %1", "Hangup"), ("display", "kill -HUP %1", "Hangup")]
        for place, command, notice in cases:
            with self.subTest(place=place, command=command):
                self.type_line("clear")
                self.terminal.wait_for(lambda lines: lines[0] == "$", what="the cleared prompt")
                self.stop_the_clock(place)
                self.type_line(command)
                # Half a second later the job must be gone, by the signal sent:
                # bash tells of its end once, before a prompt or in the list.
                # Read from a file and by the notice's word alone, which the
                # pane's width and the length of the program's path leave be.
                directory = self.terminal.dir
                self.type_line("sleep 0.5; jobs > %s/jobs; stty -g > %s/after" % (directory, directory))
                self.modes("after")
                with open("%s/jobs" % directory) as jobs:
                    listed = jobs.read().splitlines()
                self.assertTrue(all(notice in line for line in listed), listed)
                if not listed:
                    self.terminal.wait_for(lambda lines: any(notice in line for line in lines),
                                           what="the notice of the job's end")
                self.assertEqual(self.modes("after"), self.modes("before"))
                os.remove("%s/after" % self.terminal.dir)

    def test_an_interrupt_sent_to_the_stopped_job_ends_it_at_fg_as_the_break_key(self):
        # bash sends no SIGCONT after SIGINT, so the job stays stopped, as
        # any job does, until fg.
        for place in ("banner", "display"):
            with self.subTest(place):
                self.type_line("clear")
                self.terminal.wait_for(lambda lines: lines[0] == "$", what="the cleared prompt")
                self.stop_the_clock(place)
                self.type_line("kill -INT %1")
                self.type_line("fg")
                self.terminal.wait_for(lambda lines: "^C" in "".join(lines), what="^C")
                self.type_line("echo status=$?; stty -g > %s/after" % self.terminal.dir)
                self.terminal.wait_for(lambda lines: any(line.startswith("status=255") for line in lines),
                                       what="status 255")
                self.assertEqual(self.modes("after"), self.modes("before"))
                os.remove("%s/after" % self.terminal.dir)

    def test_bg_stops_it_again_until_fg(self):
        self.stop_the_clock("display")
        self.type_line("bg")
        self.type_line("sleep 0.5; echo pid=$(jobs -p %%1); stty -g > %s/after" % self.terminal.dir)
        lines = self.terminal.wait_for(lambda lines: any(line.startswith("pid=") for line in lines),
                                       what="the job's pid")
        pid = int(next(line for line in lines if line.startswith("pid="))[4:])
        self.assertEqual(process_state(pid), "T")
        self.assertEqual(self.modes("after"), self.modes("before"))
        self.type_line("fg")
        moved = self.terminal.wait_for(lambda lines: NORMAL_ROW.match(lines[0]), what="the display again")
        self.terminal.wait_for(lambda lines: lines[0] != moved[0] and NORMAL_ROW.match(lines[0]),
                               what="the clock to go on")
        self.terminal.send("q")
        self.terminal.wait_for(lambda lines: lines[2].startswith("$ q"), what="the key left for the shell")

if __name__ == "__main__":
    unittest.main()
