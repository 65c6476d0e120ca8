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
# What the runner prints before it starts the program.
RUNNER_LINES = ["first line before the program", "second line before the program"]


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

    # The bound for the program to start and to end.
    start_s = 10.0

    def wait_for_banner(self, timeout=None):
        return self.terminal.wait_for(lambda lines: lines[2:5] == BANNER, timeout or self.start_s, what="the banner")

    def wait_for_banner_alone(self):
        """The banner right below the runner's lines, and the program ready
        for its start key."""
        return self.terminal.wait_for(lambda lines: lines[:2] == RUNNER_LINES and lines[2:5] == BANNER, self.start_s,
                                      what="the banner below the runner's lines")

    def wait_for_display(self):
        return self.terminal.wait_for(both_rows, what="both clock rows")

    def pid(self, timeout=10.0):
        """The program's process id, once the runner has started it."""
        return int(read_whole(self.result_file + ".pid", "the program to start", timeout))

    def ended(self):
        return os.path.exists(self.result_file)

    def result(self, timeout=None):
        """What the runner saw of the run, once the program has ended."""
        return json.loads(read_whole(self.result_file, "the program to end", timeout or self.start_s,
                                     show=lambda: "\n".join(self.terminal.screen())))

    def left(self, result):
        """What the end left waiting on the terminal for the shell."""
        return result["left"]

    def modes_given_back(self, result):
        """The terminal's modes as the program found them, and after it."""
        return result["stty_before"], result["stty_after"]

    def end_by_key(self, key):
        """key pressed to end the display (see harness/ending.py), as tmux
        names it, and what the runner saw of the end."""
        self.terminal.send(key)
        result = self.result()
        return Ended(result["status"], self.left(result), *self.modes_given_back(result))

    def close(self):
        if self.terminal:
            self.terminal.close()
        remove_made(self.directory)


class TerminalTest(unittest.TestCase):
    # What runs the program (wine.py's WineRun under wine).
    run_class = ProgramRun

    def start(self, **options):
        run = self.run_class(**options)
        self.addCleanup(run.close)
        return run

    def start_display(self, **options):
        """A run past its start key, both clock rows on the screen."""
        run = self.start(**options)
        run.wait_for_banner_alone()
        run.terminal.send("x")
        run.wait_for_display()
        return run

    def assertLeftAsFound(self, result, run=None):
        """The terminal's modes as found, as run gives them back, where it
        is given."""
        found, after = run.modes_given_back(result) if run else (result["stty_before"], result["stty_after"])
        self.assertEqual(found, after)
