"""The program on a pseudo-terminal of its own, every byte it writes
recorded, and the terminal's modes and waiting input read on its other end."""
import os
import re
import shlex
import signal
import termios
import unittest

from harness.ending import Ended
from harness.output import banner_bytes
from harness.poll import scaled
from harness.processes import (end_processes, identity, wait_for_process_below, wait_for_state,
                               wait_until_writes_stand_still)
from harness.program import PROGRAM, runs_the_program
from harness.pseudo_terminal import PseudoTerminal
from harness.screen import PassCount
from harness.waiting_input import waiting_input


class PtyRun(PseudoTerminal):
    def __init__(self, program=None, utf8=True, **options):
        """utf8: as a terminal in a UTF-8 locale, by default."""
        super().__init__(program or [PROGRAM], keep_slave=True, utf8=utf8, **options)

    def stall_reader(self, timeout=60.0):
        """Stops reading until the terminal takes no more, and returns once
        the program's writes have stood still for a while: they wait (or
        fail with EAGAIN when the terminal is non-blocking)."""
        self.pause_reading()
        wait_until_writes_stand_still(self.process.pid, timeout)

    def wait_for_passes(self, count, timeout=10.0, what="passes"):
        """Back once count more passes have been shown since the last call
        (since the start, the first time)."""
        if not hasattr(self, "passes"):
            self.passes = PassCount()
        target = self.passes(self.written()) + count
        self.wait_for_output(lambda out: self.passes(out) >= target, timeout, what)

    def stop(self):
        """SIGSTOP, and back once the program is really stopped."""
        os.kill(self.process.pid, signal.SIGSTOP)
        wait_for_state(self.process.pid, lambda state: state == "T", what="the program to stop", timeout=5)

    def wait(self, timeout=10.0):
        """The program's status, once it has ended."""
        return self.process.wait(scaled(timeout))

    def end_by_key(self, key):
        """key, its bytes typed to end the display (see harness/ending.py),
        and what the terminal shows of the end."""
        self.type(key)
        status = self.wait()
        return Ended(status, self.left_input(), self.modes_before, self.modes_now())

    def modes_now(self):
        return termios.tcgetattr(self.slave)

    def left_input(self):
        """What is still waiting to be read on the terminal."""
        return waiting_input(self.slave)


class PtyTest(unittest.TestCase):
    def start(self, line_end=b"\r\n", **options):
        """A run on its pseudo-terminal, the banner written (each of its
        lines ending with line_end, as the terminal shows it)."""
        run = PtyRun(**options)
        self.addCleanup(run.close)
        banner = banner_bytes(line_end)
        run.wait_for_output(lambda out: out.endswith(banner), what="the banner")
        return run

    def start_shell(self, variables=None, **options):
        """dash at its prompt, "$ ", on a pseudo-terminal of its own: a
        program run there is its job, which a stop signal stops, where one
        alone on its terminal is an orphaned job, which it does not.
        variables: more of the environment, for the lines typed there."""
        run = PtyRun(program=["dash", "-i"], env=dict(os.environ, PS1="$ ", ENV="", **(variables or {})), **options)
        self.addCleanup(run.close)
        run.wait_for_output(lambda out: out.endswith(b"$ "), what="the prompt")
        return run

    def start_job(self, run, command=None, banner=True):
        """The program typed at the prompt of start_shell's dash (or a
        command line that runs it), its banner shown (banner: where the
        rows go to the terminal); its pid."""
        run.type((command or shlex.quote(PROGRAM)).encode() + b"\n")
        if banner:
            run.wait_for_output(lambda out: out.endswith(banner_bytes()), what="the banner")
        return self.job_pid(run)

    def job_status(self, run):
        """The status dash gives for its last job."""
        shown = len(run.written())
        run.type(b"echo status=$?\n")
        # (Its echo and the prompt for an empty line come in either order.)
        run.wait_for_output(lambda out: re.search(rb"status=(\d+)\r?\n", out[shown:]), what="the program's status")
        return int(re.search(rb"status=(\d+)\r?\n", run.written()[shown:]).group(1))

    def job_pid(self, run):
        """The program's pid, once it runs below the shell of start_shell;
        ended with the test, whatever the shell does."""
        pid = wait_for_process_below(run.process.pid, runs_the_program, "the program to start")
        self.addCleanup(end_processes, [identity(pid)])
        return pid

    def start_display(self, passes=2, **options):
        """A run past its start key, a few passes shown."""
        run = self.start(**options)
        run.type(b"x")
        run.wait_for_passes(passes)
        return run
