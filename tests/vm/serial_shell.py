"""The guest's shell on the serial line, ttyS0, as a person at a serial
terminal uses it: lines typed, the bytes that come back read, the
program's state watched from the control shell meanwhile."""
import re
import time
import unittest

import vm_path  # noqa: F401
from harness.output import BANNER  # noqa: E402
from harness.poll import poll  # noqa: E402
from line import Line  # noqa: E402
from machine import Machine  # noqa: E402

BANNER_BYTES = b"".join(line.encode() + b"\r\n" for line in BANNER)
# The prompt; the shell's line editor asks where the cursor is after it
# (nobody answers on this line).
PROMPT = rb"\$ (?:\x1b\[6n)?"
# The modes, as the shell runs a command with them. (busybox's stty finds
# no size on a serial line, as it has none, and says so.)
MODES = "stty -a 2>/dev/null"


class SerialShell:
    def __init__(self, machine):
        self.machine = machine
        self.line = Line(machine.line_socket)
        self.type_line("")
        self.wait_for(PROMPT + rb"$", what="the shell's prompt on the line")

    def close(self):
        self.line.close()

    def at(self):
        """Where the line's bytes are up to: what comes later is read from
        there on."""
        return self.line.count()

    def send(self, data, gap=0.0):
        self.line.send(data, gap)

    def type_line(self, text):
        """text typed at the prompt, and Enter once its echo is back in
        full: the shell's line editor asks where the cursor is at each
        prompt and loses what is typed before it gives up waiting for the
        answer (nobody answers on this line)."""
        typed = text.encode()
        for attempt in range(3 if typed else 0):
            start = self.at()
            self.line.send(typed)
            # (Its echo, at the line's speed.)
            bound = 10 + len(typed) * 10 / (self.line.baud or 9600)
            try:
                poll(lambda: self.line.received(start).endswith(typed), "the echo of %r" % text, bound,
                     show=lambda: "the line gave: %r" % self.line.received(start))
                break
            except AssertionError:
                if attempt == 2:
                    raise
                self.line.send(b"\x15")
        self.line.send(b"\r")

    def wait_for(self, pattern, since=0, timeout=30.0, what=None):
        return self.line.wait_for(pattern, since, timeout, what)

    def start_program(self, command="starship-clock"):
        """The program typed in, with the modes the shell runs commands
        with saved first; where its output starts on the line."""
        self.machine.run("rm -f /tmp/before /tmp/after")
        start = self.at()
        self.type_line("%s >/tmp/before; echo above; %s" % (MODES, command))
        found = self.wait_for(re.escape(command.encode()) + rb"\r\nabove\r\n", start, what="the command's echo")
        return start + found.end()

    def status(self, since, timeout=60.0):
        """The status the shell gives for the last command, and whether the
        modes are the ones saved before it."""
        self.type_line("echo status=$?; %s >/tmp/after" % MODES)
        found = self.wait_for(rb"\r\nstatus=(\d+)\r\n" + PROMPT, since, timeout, "the status")
        return int(found.group(1)), self.machine.run("cat /tmp/after") == self.machine.run("cat /tmp/before")

    # The program in the guest, as its /proc shows it.

    def written(self, pid):
        """What the program has written so far, or None once it is gone."""
        status, io = self.machine.run("cat /proc/%d/io" % pid, check=False)
        found = re.search(r"^wchar: (\d+)$", io, re.M)
        return int(found.group(1)) if status == 0 and found else None

    def wait_until_output_stands(self, pid, what):
        """Back once nothing the program writes goes anywhere: its writes
        stand still over half a second."""
        seen = []

        def stands():
            first = self.written(pid)
            time.sleep(0.5)
            seen[:] = [first, self.written(pid)]
            return first is not None and first == seen[1]

        poll(stands, what, timeout=60, show=lambda: "written %s" % seen, every=0.0)

    def gone(self, pid, timeout):
        """Whether the program has ended within timeout seconds (scaled)."""
        try:
            poll(lambda: self.machine.state(pid) in (None, "Z"), "the program to end", timeout, every=0.05)
            return True
        except AssertionError:
            return False


class SerialSuite(unittest.TestCase):
    """A suite's tests on one guest, its shell on the serial line."""

    @classmethod
    def setUpClass(cls):
        cls.machine = Machine(cls)
        cls.shell = SerialShell(cls.machine)
        cls.addClassCleanup(cls.shell.close)
