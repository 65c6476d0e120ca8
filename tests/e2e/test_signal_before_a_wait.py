"""A signal just before a wait: the wait still ends for it.

A signal that comes after the program has looked at its notes and
before its wait begins: the wait must still end for it. A preloaded
library holds the program for a second right there, before the wait for
the start key, and the signals are sent then. Were they not held back
until the wait began, the wait would go on for a key that never comes."""
import os
import signal
import termios
import unittest

from harness.ending import end_with_a_key
from harness.files import folder
from harness.poll import poll
from harness.processes import process_gone, wait_for_state
from harness.program import PROGRAM
from harness.pty_run import PtyTest

SHIM = os.environ.get("STARSHIP_PRELOAD_SHIM")

# The display's own modes: keys one at a time, without echo.
DISPLAY_OFF = termios.ICANON | termios.ECHO


@unittest.skipUnless(SHIM, "no preloaded library in this build (STARSHIP_PRELOAD_SHIM)")
class SignalBeforeAWait(PtyTest):
    def start_held(self):
        """A run at its banner, held by the library before its wait for the
        start key; and a look at whether it is held still."""
        notes = os.path.join(folder(self, "starship-shim-"), "notes")
        # A sanitizer's runtime would rather come first; here it cannot.
        asan = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        run = self.start(program=["env", "LD_PRELOAD=" + SHIM, "STARSHIP_SHIM=pause-before-key-wait",
                                  "STARSHIP_SHIM_NOTES=" + notes, "ASAN_OPTIONS=" + asan, PROGRAM])

        def noted():
            try:
                with open(notes) as file:
                    return file.read().split()
            except FileNotFoundError:
                return []

        poll(lambda: "pausing" in noted(), "the library to hold the program", every=0.005)
        return run, lambda: "waiting" not in noted()

    def send_while_held(self, send):
        """A run that was sent its signals by send(run) while held; tried
        again where the test itself was too slow for the hold (on a busy
        machine), and at the last try taken as it is."""
        for attempt in range(3):
            run, held = self.start_held()
            send(run)
            if held() or attempt == 2:
                return run
            run.close()

    def test_the_wait_ends_for_a_signal_that_comes_just_before_it(self):
        for name, status, shown in (("SIGINT", 255, b"^C\r\n"), ("SIGTERM", -signal.SIGTERM, b"")):
            with self.subTest(name):
                run = self.send_while_held(lambda run: os.kill(run.process.pid, getattr(signal, name)))
                self.assertTrue(process_gone(run.process.pid, 5), "the program still waits for a key")
                self.assertEqual(run.wait(), status)
                run.wait_until_read()
                self.assertTrue(run.written().endswith(shown), run.written()[-20:])
                self.assertEqual(run.modes_now(), run.modes_before)

    def test_a_continue_that_comes_just_before_it_takes_the_display_modes_over_another_programs(self):
        # Stopped (SIGSTOP) with the display's modes taken, another program
        # sets its own meanwhile; continued, the program takes the display's
        # modes again at once, and gives back the other's when it ends.
        def stop_and_continue(run):
            os.kill(run.process.pid, signal.SIGSTOP)
            wait_for_state(run.process.pid, lambda state: state == "T", what="the program to stop", timeout=5)
            termios.tcsetattr(run.slave, termios.TCSANOW, run.modes_before)
            os.kill(run.process.pid, signal.SIGCONT)

        run = self.send_while_held(stop_and_continue)
        poll(lambda: not run.modes_now()[3] & DISPLAY_OFF, "the display's modes taken again after the continue",
             timeout=5)
        run.type(b"x")
        run.wait_for_passes(2)
        end_with_a_key(self, run, b"q")


if __name__ == "__main__":
    unittest.main()
