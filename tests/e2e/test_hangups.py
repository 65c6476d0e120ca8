"""Closing the terminal, and its hang-up in each order it reaches the program.

Closing the terminal, as a person closes its window: the program ends
within a second, by the hang-up, at the banner or during the display.
Its hang-up reaches the program as a write error, as a key test's answer
and as a SIGHUP from the shell, in whichever order they come; on a
pseudo-terminal of its own, which the test hangs up by closing its end,
each order is made. The POSIX build, and the Windows build under wine in
tmux, as the build's launcher starts it. (A terminal gone with its
hang-ups ignored is an output that cannot be written: see
test_write_failures.)"""
import os
import select
import signal
import sys
import tempfile
import unittest

from harness.files import folder
from harness.launchers import LAUNCHER, LauncherTest
from harness.output import BANNER_BYTES
from harness.poll import poll, scaled
from harness.processes import end_processes, identity, process_gone, wait_for_process_below
from harness.program import PROGRAM, runs_the_program
from harness.pseudo_terminal import PseudoTerminal
from harness.screen import PassCount, at_rest

SHIM = os.environ.get("STARSHIP_PRELOAD_SHIM")

# Stands in for the shell of a window that closes: the session leader, to
# which the kernel sends the hang-up, and which passes it on to its job a
# while later.  usage: SHELL DELAY COMMAND...
SHELL = r"""
import os, signal, subprocess, sys, time
job = None
def pass_on(*_):
    time.sleep(float(sys.argv[1]))
    if job is not None:
        os.kill(job.pid, signal.SIGHUP)
signal.signal(signal.SIGHUP, pass_on)
job = subprocess.Popen(sys.argv[2:])
status = job.wait()
os._exit(128 - status if status < 0 else status)
"""


# What differs under wine: the hang-up that the runner passes on reaches
# wine's own process, which leaves SIGHUP at its default and dies of it
# whatever the program does, so the signal it dies of tells nothing of the
# program there; and the runs on a pseudo-terminal of the program's own
# are the POSIX build's.
DIFFERENCES = {
    "posix": {"dies_of_the_hangup_itself": True, "pseudo_terminal": True},
    "wine": {"dies_of_the_hangup_itself": False, "pseudo_terminal": False},
}
DIFFERS = DIFFERENCES[LAUNCHER.name]


class HangUpsInATerminal(LauncherTest):
    def test_closing_the_terminal_ends_the_program_within_a_second(self):
        run = self.start_display()
        pid = run.pid()
        run.terminal.hang_up()
        self.assertTrue(process_gone(pid, 1.0))

    @unittest.skipUnless(DIFFERS["dies_of_the_hangup_itself"], "wine's process dies of the hang-up, not the program")
    def test_closing_the_terminal_kills_the_program_by_its_hangup(self):
        # The runner passes the hangup on, as the shell in a closed window does.
        for place in ("banner", "display"):
            with self.subTest(place):
                run = self.start()
                run.wait_for_banner_alone()
                if place == "display":
                    run.terminal.send("x")
                    run.wait_for_display()
                run.terminal.hang_up()
                self.assertEqual(run.result()["status"], -signal.SIGHUP)


@unittest.skipUnless(DIFFERS["pseudo_terminal"], "the POSIX build's, on a pseudo-terminal of its own")
class HangUpsOnAPseudoTerminal(unittest.TestCase):
    def spawn(self, command, ignore_hangups=False):
        """command on a new pseudo-terminal as its controlling terminal;
        the program's standard error goes to self.errors."""
        self.errors = tempfile.TemporaryFile()
        self.addCleanup(self.errors.close)
        preexec = (lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN)) if ignore_hangups else None
        self.run = PseudoTerminal(command, stderr=self.errors, preexec=preexec)
        self.addCleanup(self.run.close)

    def start_display(self):
        self.run.wait_for_output(lambda out: out.endswith(BANNER_BYTES), what="the banner")
        self.run.type(b"x")
        passes = PassCount()
        self.run.wait_for_output(lambda out: passes(out) >= 3, what="passes")

    def status(self):
        return self.run.process.wait(scaled(10))

    def errors_written(self):
        self.errors.seek(0)
        return self.errors.read()

    def test_a_hangup_that_the_shell_passes_on_a_while_after_the_write_error_still_ends_it_by_sighup(self):
        # The program is not the session leader: its writes fail at once,
        # and the SIGHUP comes from the shell about 100 ms later.
        self.spawn([sys.executable, "-c", SHELL, "0.1", PROGRAM])
        self.start_display()
        self.run.hang_up()
        self.assertEqual(self.status(), 128 + signal.SIGHUP)
        self.assertEqual(self.errors_written(), b"")

    @unittest.skipUnless(SHIM, "no preloaded library in this build (STARSHIP_PRELOAD_SHIM)")
    def test_a_hangup_first_seen_by_the_key_test_is_no_key(self):
        # The library holds the program still after each pass's last row,
        # right before its key test: the hang-up comes there. With hang-ups
        # ignored, the next row's write fails, and says so.
        # A sanitizer's runtime would rather come first; here it cannot.
        asan = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        self.spawn(["env", "LD_PRELOAD=" + SHIM, "STARSHIP_SHIM=pause-after-rows", "ASAN_OPTIONS=" + asan, PROGRAM],
                   ignore_hangups=True)
        self.start_display()
        self.run.wait_for_output(at_rest, what="the end of a pass")
        self.run.hang_up()
        self.assertEqual(self.status(), 1)
        self.assertEqual(self.errors_written(), b"starship-clock: cannot write to the terminal: Input/output error\n")

    @unittest.skipUnless(SHIM, "no preloaded library in this build (STARSHIP_PRELOAD_SHIM)")
    def test_a_break_that_comes_with_the_hangup_after_the_write_error_still_ends_it_by_sighup(self):
        # Ctrl-C pressed as the window closes: the write fails, and its
        # SIGINT and the SIGHUP both come before the failure is acted on.
        # The hang-up outranks the break there. The library holds the
        # program for a second after the failed write, and both are sent
        # then; the shell passes its own hang-up on only later.
        notes = os.path.join(folder(self, "starship-shim-"), "notes")
        # A sanitizer's runtime would rather come first; here it cannot.
        asan = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        self.spawn([sys.executable, "-c", SHELL, "2", "env", "LD_PRELOAD=" + SHIM,
                    "STARSHIP_SHIM=pause-after-failed-write", "STARSHIP_SHIM_NOTES=" + notes,
                    "ASAN_OPTIONS=" + asan, PROGRAM])
        self.start_display()
        pid = wait_for_process_below(self.run.process.pid, runs_the_program, "the program to start")
        self.addCleanup(end_processes, [identity(pid)])
        self.run.hang_up()
        poll(lambda: os.path.exists(notes), "the library to hold the program after the failed write", every=0.005)
        os.kill(pid, signal.SIGINT)
        os.kill(pid, signal.SIGHUP)
        self.assertEqual(self.status(), 128 + signal.SIGHUP)
        self.assertEqual(self.errors_written(), b"")

    def test_the_keyboards_hangup_with_the_rows_on_another_terminal_ends_the_display_as_a_pipes_end(self):
        # Keys from one terminal, rows to another, hang-ups ignored: the
        # keyboard's going away is the end of the keys, which stands in for
        # a key, and the display ends with 0, its last pass whole there.
        screen_master, screen = os.openpty()
        self.addCleanup(os.close, screen_master)
        shown = bytearray()
        try:
            self.run = PseudoTerminal([PROGRAM], stdout=screen, stderr=screen,
                                      preexec=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        finally:
            os.close(screen)
        self.addCleanup(self.run.close)

        def read_screen(wait=0.0):
            # (Once the program has gone, the master reads as ended.)
            while select.select([screen_master], [], [], wait)[0]:
                try:
                    chunk = os.read(screen_master, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                shown.extend(chunk)
            return shown

        poll(lambda: read_screen().endswith(BANNER_BYTES), "the banner on the rows' terminal")
        self.run.type(b"x")
        passes = PassCount()
        poll(lambda: passes(bytes(read_screen())) >= 3, "passes on the rows' terminal")
        self.run.hang_up()
        self.assertTrue(process_gone(self.run.process.pid, 5), "still drawing after its keyboard went away")
        self.assertEqual(self.status(), 0)
        self.assertRegex(bytes(read_screen(0.2)), rb"starship time\r\n\Z")


if __name__ == "__main__":
    unittest.main()
