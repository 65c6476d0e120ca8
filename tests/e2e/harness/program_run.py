"""The program run in a fresh tmux terminal under runner.py, which stands
in for the shell: what it reports of the run, and the tests built on it."""
import json
import os
import shlex
import sys
import tempfile
import unittest

from harness.ending import Ended
from harness.files import read_whole, remove_made
from harness.output import BANNER, both_rows
from harness.program import PROGRAM
from harness.tmux import Terminal

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "runner.py")


class ProgramRun:
    """The program run under runner.py in a fresh terminal."""

    def __init__(self, width=80, height=25, program=None, env=None, prefix=()):
        """prefix: a command that runs the runner, as "unshare -m ..." does."""
        self.terminal = None
        self.directory = tempfile.mkdtemp(prefix="starship-run-")
        self.result_file = os.path.join(self.directory, "result.json")
        command = " ".join(shlex.quote(part) for part in
                           [*prefix, sys.executable, RUNNER, self.result_file, *(program or [PROGRAM])])
        try:
            self.terminal = Terminal(command, width, height, env)
        except BaseException:
            self.close()
            raise

    def wait_for_banner(self, timeout=10.0):
        return self.terminal.wait_for(lambda lines: lines[2:5] == BANNER, timeout, what="the banner")

    def wait_for_display(self):
        return self.terminal.wait_for(both_rows, what="both clock rows")

    def pid(self, timeout=10.0):
        """The program's process id, once the runner has started it."""
        return int(read_whole(self.result_file + ".pid", "the program to start", timeout))

    def ended(self):
        return os.path.exists(self.result_file)

    def result(self, timeout=10.0):
        """What the runner saw of the run, once the program has ended."""
        return json.loads(read_whole(self.result_file, "the program to end", timeout,
                                     show=lambda: "\n".join(self.terminal.screen())))

    def end_by_key(self, key):
        """key pressed to end the display (see harness/ending.py), as tmux
        names it, and what the runner saw of the end."""
        self.terminal.send(key)
        result = self.result()
        return Ended(result["status"], result["left"], result["stty_before"], result["stty_after"])

    def close(self):
        if self.terminal:
            self.terminal.close()
        remove_made(self.directory)


class TerminalTest(unittest.TestCase):
    def start(self, **options):
        run = ProgramRun(**options)
        self.addCleanup(run.close)
        return run

    def start_display(self, **options):
        """A run past its start key, both clock rows on the screen."""
        run = self.start(**options)
        run.wait_for_banner()
        run.terminal.send("x")
        run.wait_for_display()
        return run

    def assertLeftAsFound(self, result):
        self.assertEqual(result["stty_before"], result["stty_after"])
