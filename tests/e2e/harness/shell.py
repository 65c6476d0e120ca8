"""A real interactive shell with job control at its prompt in a tmux
terminal of its own, and the tests' base for the program as one of its
jobs (ShellTest)."""
import os
import shlex
import tempfile
import unittest

from harness.ending import Ended
from harness.files import read_whole, remove_made, take_whole, written_whole
from harness.output import BANNER, NORMAL_ROW, STARSHIP_ROW, both_rows, rows_alone
from harness.processes import wait_for_process_below
from harness.program import PROGRAM, runs_the_program
from harness.tmux import Terminal

SHELLS = {
    "bash": "bash --norc --noprofile -i",
    "zsh": "zsh -f -i",
    "dash": "dash -i",
    # mksh takes root's PS1 from its own start file, not the environment.
    "mksh": "env ENV=%s mksh -i" % shlex.quote(os.path.join(os.path.dirname(os.path.abspath(__file__)), "mkshrc")),
    # fish takes no PS1, greets and suggests: its prompt set, the rest off.
    "fish": "fish --no-config -i -C 'function fish_prompt; echo -n \"\\$ \"; end; "
            "set -g fish_greeting; set -g fish_autosuggestion_enabled 0'",
}

# What each shell's notice of a stopped job says.
STOPPED_NOTICES = ("Stopped", "suspended", "has stopped")


def stopped_notice(line):
    return any(notice in line for notice in STOPPED_NOTICES)


# Where a shell keeps things of its own, each a folder of the shell's
# folder: a temporary folder, and fish's runtime folder (its universal
# variables' notifier), which it would make in the temporary folder where
# XDG_RUNTIME_DIR is unset and put in the user's where it is set, its
# configuration and its data (its history), which would be in HOME.
OWN_PLACES = {"TMPDIR": "tmp", "XDG_RUNTIME_DIR": "runtime", "XDG_CONFIG_HOME": "config", "XDG_DATA_HOME": "data"}


class Shell:
    """One shell at its prompt, "$ ", in a fresh tmux terminal, with a
    folder of its own that holds all it makes (OWN_PLACES); its temporary
    folder is to be empty once the shell has ended."""

    def __init__(self, name, width=80, height=25):
        self.name = name
        # The last command's status: fish names it so.
        self.status = "$status" if name == "fish" else "$?"
        self.dir = tempfile.mkdtemp(prefix="starship-e2e-")
        self.terminal = None
        places = {variable: os.path.join(self.dir, place) for variable, place in OWN_PLACES.items()}
        for place in places.values():
            os.mkdir(place, 0o700)
        try:
            self.terminal = Terminal("env PS1='$ ' " + SHELLS[name], width, height, env=places)
            self.terminal.wait_for(lambda lines: lines[0].startswith("$"), what="the %s prompt" % name)
        except BaseException:
            self.close(check=False)
            raise

    def type_line(self, text):
        self.terminal.send("-l", text)
        self.terminal.send("Enter")

    def clear(self):
        self.type_line("clear")
        self.terminal.wait_for(lambda lines: lines[0] == "$" and all(line == "" for line in lines[1:]),
                               what="the cleared prompt")

    def path(self, name):
        return os.path.join(self.dir, name)

    def save(self, command, name):
        """Shell text that writes command's output whole to the file name of
        the shell's folder."""
        return written_whole(command, self.path(name))

    def file(self, name, timeout=10.0):
        """The text of a file the shell writes whole into its folder."""
        return read_whole(self.path(name), name, timeout, show=self.shown)

    def take(self, name, timeout=10.0):
        """As file(), and the file removed, for the shell to write again."""
        return take_whole(self.path(name), name, timeout, show=self.shown)

    def shown(self):
        return "screen:\n" + "\n".join(self.terminal.screen())

    def start_program(self, command=None):
        """The program typed in as a job of the shell's, its banner shown."""
        self.type_line(command or shlex.quote(PROGRAM))
        self.terminal.wait_for(lambda lines: BANNER[0] in lines, what="the banner")

    def wait_for_display(self):
        return self.terminal.wait_for(both_rows, what="the display")

    def wait_for_line(self, start, what=None):
        """The first line of the screen that begins with start, once shown."""
        lines = self.terminal.wait_for(lambda lines: any(line.startswith(start) for line in lines),
                                       what=what or "a line of %r" % start)
        return next(line for line in lines if line.startswith(start))

    def wait_for_stopped(self):
        self.terminal.wait_for(lambda lines: any(stopped_notice(line) for line in lines), what="the job to stop")

    def end_by_key(self, key):
        """key pressed to end the job's display (see harness/ending.py), seen
        left for the shell at its prompt below the rows: a printable key
        after the prompt, Enter as the prompt (a shell without a line
        editor reads that empty line unechoed, and prompts again beside
        it); then the job's status, and the modes against those saved as
        "before"."""
        shown = "$" if key == "Enter" else "$ " + key
        self.terminal.send(key)
        self.terminal.wait_for(lambda lines: lines[2].startswith(shown), what="the key left for the shell at its prompt")
        self.terminal.send("C-u")
        self.type_line("%s; %s" % (self.save("echo " + self.status, "status"), self.save("stty -g", "after")))
        status = int(self.take("status"))
        return Ended(status, key, self.file("before"), self.take("after"))

    def program_pid(self):
        """The program's pid, once it runs below the shell."""
        return wait_for_process_below(self.terminal.pane_pid(), runs_the_program, "the program to start")

    def clear_with_modes_saved(self):
        """The modes the shell runs commands with saved as "before", and the
        screen cleared to the prompt."""
        self.type_line("%s; clear" % self.save("stty -g", "before"))
        self.terminal.wait_for(lambda lines: lines[0] == "$", what="the cleared prompt")

    def close(self, check=True):
        """Ends the shell and all it runs, and removes its folder; fails if
        it left anything in its temporary folder (check)."""
        if self.dir is None:
            return
        try:
            if self.terminal:
                self.terminal.close()
            left = sorted(os.listdir(os.path.join(self.dir, OWN_PLACES["TMPDIR"])))
        finally:
            remove_made(self.dir)
            self.dir = None
        if check and left:
            raise AssertionError("%s left in its temporary folder: %s" % (self.name, ", ".join(left)))


class ShellTest(unittest.TestCase):
    """The program as a job of one shell's, at its prompt in a fresh
    terminal: bash, unless the class names another."""

    shell_name = "bash"

    def setUp(self):
        self.new_shell()

    def new_shell(self):
        """A fresh shell in a fresh terminal, in place of the one before:
        for a case that must not find what another left."""
        self.shell = Shell(self.shell_name)
        self.addCleanup(self.shell.close)
        self.terminal = self.shell.terminal

    def start_display(self, command=None):
        """The program as the shell's job, its display shown; the modes the
        shell runs commands with are saved as "before"."""
        self.shell.clear_with_modes_saved()
        self.shell.start_program(command)
        self.terminal.send("x")
        self.shell.wait_for_display()

    def stop_the_clock(self, place):
        """The program as the shell's job, stopped with Ctrl-Z at place."""
        self.shell.clear()
        self.shell.type_line("%s; clear; %s" % (self.shell.save("stty -g", "before"), shlex.quote(PROGRAM)))
        self.terminal.wait_for(lambda lines: BANNER[0] in lines, what="the banner")
        if place == "display":
            self.terminal.send("x")
            self.terminal.wait_for(rows_alone, what="the display")
        self.terminal.send("C-z")
        self.shell.wait_for_stopped()

    def wait_for_moving_rows(self):
        """Back once the normal row has changed twice, both rows shown."""
        for _ in range(2):
            seen = self.terminal.screen()[0]
            self.terminal.wait_for(lambda lines: NORMAL_ROW.match(lines[0]) and STARSHIP_ROW.match(lines[1])
                                   and lines[0] != seen, what="the clock to move")
