"""Faults inside the program itself: it dies of their signal, modes given back.

Faults raised inside the program itself, as a bad pointer or a division
by zero in a call it makes (a preloaded library makes them): it dies of
that signal with the terminal's modes given back, and never spins."""
import os
import platform
import signal
import unittest

from harness.program import PROGRAM
from harness.program_run import TerminalTest

SHIM = os.environ.get("STARSHIP_PRELOAD_SHIM")


@unittest.skipUnless(SHIM, "no preloaded library in this build (STARSHIP_PRELOAD_SHIM)")
class FaultsInsideTheProgram(TerminalTest):
    def test_a_real_fault_gives_back_the_modes_and_kills_the_program_by_its_signal(self):
        # __builtin_trap is an invalid instruction on x86, a breakpoint elsewhere.
        trap = signal.SIGILL if platform.machine() in ("x86_64", "i386", "i686") else signal.SIGTRAP
        cases = [("segv", signal.SIGSEGV), ("bus", signal.SIGBUS), ("fpe", signal.SIGFPE), ("trap", trap),
                 ("abort", signal.SIGABRT)]
        for fault, signo in cases:
            with self.subTest(fault):
                # A sanitizer's runtime would rather come first; here it cannot.
                asan = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
                run = self.start(program=["env", "LD_PRELOAD=" + SHIM, "STARSHIP_SHIM=" + fault,
                                          "ASAN_OPTIONS=" + asan, PROGRAM])
                run.wait_for_banner()
                run.terminal.send("x")
                # A handler that only returns would fault again and again.
                result = run.result()
                self.assertEqual(result["status"], -signo)
                self.assertLeftAsFound(result)


if __name__ == "__main__":
    unittest.main()
