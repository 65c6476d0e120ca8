"""How the build's program is started: itself, or, for the Windows build,
under wine (STARSHIP_WINE, which tests/CMakeLists.txt sets for its tests).
A suite that runs the same under both takes the build's launcher, and
keeps what wine does differently in a table of its own."""
import os
import shlex
import subprocess

from harness.poll import scaled
from harness.program import PROGRAM
from harness.program_run import TerminalTest
from harness.wine import WINE, WINE_START_S, WineTest


class Launcher:
    def __init__(self, name, prefix, start_s):
        self.name = name
        self.prefix = prefix
        # The bound for a run that ends by itself, start included.
        self.start_s = start_s

    @property
    def under_wine(self):
        return self.name == "wine"

    def command(self, *arguments):
        return [*self.prefix, PROGRAM, *arguments]

    def line(self):
        """The command as a shell takes it."""
        return " ".join(shlex.quote(part) for part in self.command())

    def run(self, stdin, stdout=subprocess.PIPE, **options):
        """A whole run with no terminal, its standard error kept, and the
        bound for one that ends by itself."""
        return subprocess.run(self.command(), stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                              timeout=scaled(self.start_s), **options)


LAUNCHER = Launcher("wine", WINE, WINE_START_S) if "STARSHIP_WINE" in os.environ else Launcher("posix", [], 10.0)
# The tests of the program in a tmux terminal under the runner, started
# with the build's launcher.
LauncherTest = WineTest if LAUNCHER.under_wine else TerminalTest
