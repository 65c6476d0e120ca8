import os
import signal
import subprocess
import time
import unittest

from harness import (BANNER, NORMAL_ROW, PROGRAM, STARSHIP_ROW, Terminal, TerminalTest, fields,
                     process_gone)


class SignalsInATerminal(TerminalTest):
    def test_termination_signals_give_back_the_modes_and_kill_the_program_with_the_same_signal(self):
        for name in ("SIGTERM", "SIGHUP", "SIGQUIT"):
            with self.subTest(name):
                run = self.start_display()
                if name == "SIGQUIT":
                    run.terminal.send("C-\\")
                else:
                    os.kill(run.pid(), getattr(signal, name))
                result = run.result()
                self.assertEqual(result["status"], -getattr(signal, name))
                self.assertLeftAsFound(result)

    def test_fault_signals_restore_the_modes_before_the_default_action(self):
        for name in ("SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT"):
            with self.subTest(name):
                run = self.start_display()
                os.kill(run.pid(), getattr(signal, name))
                result = run.result()
                self.assertEqual(result["status"], -getattr(signal, name))
                self.assertLeftAsFound(result)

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


class JobControl(unittest.TestCase):
    """Ctrl-Z and fg under an interactive job-control shell."""

    def setUp(self):
        self.terminal = Terminal("env PS1='$ ' dash -i")
        self.addCleanup(self.terminal.close)
        self.terminal.wait_for(lambda lines: lines[0].startswith("$"), what="the prompt")

    def type_line(self, text):
        self.terminal.send("-l", text)
        self.terminal.send("Enter")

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
        self.type_line("stty -g > %s/stopped; echo typed-back" % directory)
        # The shell's echo is back: the command line shows as it is typed.
        self.terminal.wait_for(lambda lines: any(line.endswith("echo typed-back") for line in lines),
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

if __name__ == "__main__":
    unittest.main()
