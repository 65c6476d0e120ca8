"""Ctrl-C with the program's output in a pipeline: the reader dies of the
same SIGINT, so the program's next write fails. The break still ends the
program with 255, and the failed write is not reported."""
import os
import shlex
import signal
import shutil
import tempfile
import time
import unittest

from harness import (BANNER_BYTES, CLEAR, PROGRAM, TIME_FACTOR, Terminal, bytes_written, process_gone,
                     runs_the_program)
from shells import wait_for_state

READERS = ["cat", "tee {dir}/copy", "sleep 100"]


def children(pid):
    with open("/proc/%d/task/%d/children" % (pid, pid)) as listed:
        return [int(child) for child in listed.read().split()]


class BreakInAPipeline(unittest.TestCase):
    def run_pipeline(self, reader):
        """bash running the program into reader, as a shell script would,
        outliving the Ctrl-C itself; the program's pid. (bash stays, as a
        pane whose command has ended may lose its last lines.)"""
        directory = tempfile.mkdtemp(prefix="starship-pipe-")
        self.addCleanup(shutil.rmtree, directory, True)
        # (The status goes to a file: on the screen it may land over what
        # is left of a row, where the cursor stood when the reader died.)
        script = ("trap : INT; stty -g > {dir}/before; {program} | {reader}; echo ${{PIPESTATUS[0]}} > {dir}/status; "
                  "stty -g > {dir}/after; sleep 60").format(dir=directory, program=shlex.quote(PROGRAM),
                                                  reader=reader.format(dir=directory))
        self.terminal = Terminal("bash --norc --noprofile -c " + shlex.quote(script))
        self.addCleanup(self.terminal.close)
        self.dir = directory
        shell = self.terminal.pane_pid()
        deadline = time.monotonic() + 10 * TIME_FACTOR
        while time.monotonic() < deadline:
            for child in children(shell):
                if runs_the_program(child):
                    return child
            time.sleep(0.02)
        raise AssertionError("the program did not start")

    def wait_written(self, pid, test, what):
        deadline = time.monotonic() + 10
        while not test(bytes_written(pid)):
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s" % what)
            time.sleep(0.02)

    def test_ctrl_c_ends_it_with_255_and_no_report_at_the_banner_and_during_the_display(self):
        # held: the program is stopped while Ctrl-C goes out and goes on only
        # once the reader is gone, so its write after the break surely fails.
        for reader in READERS:
            for place in ("banner", "display"):
                for held in (False, True):
                    with self.subTest(reader=reader.split()[0], place=place, held=held):
                        self.break_the_pipeline(reader, place, held)

    def break_the_pipeline(self, reader, place, held):
        pid = self.run_pipeline(reader)
        self.wait_written(pid, lambda written: written == len(BANNER_BYTES), "the banner")
        if place == "display":
            self.terminal.send("x")
            self.wait_written(pid, lambda written: written > len(BANNER_BYTES + CLEAR) + 3 * 75, "passes")
        if held:
            readers = [child for child in children(self.terminal.pane_pid()) if child != pid]
            os.kill(pid, signal.SIGSTOP)
            wait_for_state(pid, lambda state: state == "T", what="the program to stop")
        self.terminal.send("C-c")
        if held:
            for other in readers:
                self.assertTrue(process_gone(other, 10), "the reader outlived Ctrl-C")
            os.kill(pid, signal.SIGCONT)
        lines = self.terminal.wait_for(lambda lines: os.path.exists(self.dir + "/after"), what="the status")
        time.sleep(0.1)
        with open(self.dir + "/status") as status:
            self.assertEqual(status.read().strip(), "255", lines)
        self.assertFalse([line for line in lines if "starship-clock:" in line], lines)
        with open(self.dir + "/before") as before, open(self.dir + "/after") as after:
            self.assertEqual(after.read(), before.read())
        self.terminal.close()
        os.remove(self.dir + "/after")
        os.remove(self.dir + "/status")


if __name__ == "__main__":
    unittest.main()
