"""Signals sent to the program during its display, and its terminal
closed under it."""
import os
import signal
import unittest

from harness.processes import process_gone
from harness.program import program_signal
from harness.program_run import TerminalTest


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

    def test_closing_the_terminal_ends_the_program_within_a_second(self):
        run = self.start_display()
        pid = run.pid()
        run.terminal.hang_up()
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
                run.terminal.hang_up()
                self.assertEqual(run.result()["status"], -signal.SIGHUP)


if __name__ == "__main__":
    unittest.main()
