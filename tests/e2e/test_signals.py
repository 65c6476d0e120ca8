"""Signals that end the program: the modes given back, then its death by them.

Signals that end the program, sent during its display or pressed
(Ctrl-\\): it gives back the terminal's modes and dies of the same
signal. (The hang-up of a terminal closed under it: test_hangups.)"""
import os
import signal
import unittest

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


if __name__ == "__main__":
    unittest.main()
