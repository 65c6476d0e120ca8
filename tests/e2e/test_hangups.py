"""A terminal that goes away while the clocks run: its hang-up reaches the
program as a write error, as a key test's answer and as a SIGHUP from the
shell, in whichever order they come. The program runs on a
pseudo-terminal of its own, which the test hangs up by closing its end."""
import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

from harness import BANNER_BYTES, PROGRAM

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


class HangUps(unittest.TestCase):
    def spawn(self, command, ignore_hangups=False):
        """command on a new pseudo-terminal as its controlling terminal;
        the program's standard error goes to self.errors."""
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.errors = tempfile.TemporaryFile()
        self.addCleanup(self.errors.close)

        def child_setup():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            if ignore_hangups:
                signal.signal(signal.SIGHUP, signal.SIG_IGN)

        self.process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=self.errors,
                                        preexec_fn=child_setup)
        os.close(slave)
        self.addCleanup(self.end)
        self.output = b""

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.hang_up()

    def hang_up(self):
        if self.master is not None:
            os.close(self.master)
            self.master = None

    def read_until(self, test, what, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not test(self.output):
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s: %r" % (what, self.output[-300:]))
            if select.select([self.master], [], [], 0.05)[0]:
                try:
                    self.output += os.read(self.master, 4096)
                except OSError:
                    self.errors.seek(0)
                    raise AssertionError("the program ended early: %r" % self.errors.read())

    def start_display(self):
        self.read_until(lambda out: out.endswith(BANNER_BYTES), "the banner")
        os.write(self.master, b"x")
        self.read_until(lambda out: out.count(b"starship time") >= 3, "passes")

    def test_a_hangup_that_the_shell_passes_on_a_while_after_the_write_error_still_ends_it_by_sighup(self):
        # The program is not the session leader: its writes fail at once,
        # and the SIGHUP comes from the shell about 100 ms later.
        self.spawn([sys.executable, "-c", SHELL, "0.1", PROGRAM])
        self.start_display()
        self.hang_up()
        self.assertEqual(self.process.wait(10), 128 + signal.SIGHUP)
        self.errors.seek(0)
        self.assertEqual(self.errors.read(), b"")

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
        self.read_until(lambda out: out.endswith(b"starship time\r\n"), "the end of a pass")
        self.hang_up()
        self.assertEqual(self.process.wait(10), 1)
        self.errors.seek(0)
        self.assertEqual(self.errors.read(), b"starship-clock: cannot write to the terminal: Input/output error\n")

if __name__ == "__main__":
    unittest.main()
