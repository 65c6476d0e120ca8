"""Interactive job-control shells in a terminal of their own, for the tests
of what the program does as one of their jobs."""
import os
import shutil
import time

from harness import TIME_FACTOR, Terminal, process_state, runs_the_program

SHELLS = {
    "bash": "env PS1='$ ' bash --norc --noprofile -i",
    "zsh": "env PS1='$ ' zsh -f -i",
    "dash": "env PS1='$ ' dash -i",
}


class Shell:
    """One shell at its prompt, in a fresh tmux terminal."""

    def __init__(self, name, width=80, height=25):
        self.terminal = Terminal(SHELLS[name], width, height)
        self.dir = self.terminal.dir
        self.terminal.wait_for(lambda lines: lines[0].startswith("$"), what="the %s prompt" % name)

    def type_line(self, text):
        self.terminal.send("-l", text)
        self.terminal.send("Enter")

    def clear(self):
        self.type_line("clear")
        self.terminal.wait_for(lambda lines: lines[0] == "$" and all(line == "" for line in lines[1:]),
                               what="the cleared prompt")

    def file(self, name, timeout=10.0):
        """The text of a file the shell writes into its folder, once written."""
        path = os.path.join(self.dir, name)
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise AssertionError("no %s; screen:\n%s" % (name, "\n".join(self.terminal.screen())))
            time.sleep(0.05)
        # Written by a command that may not have finished it yet.
        time.sleep(0.1)
        with open(path) as written:
            return written.read()

    def close(self):
        self.terminal.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def wait_for_state(pid, test, timeout=10.0, what="the process"):
    deadline = time.monotonic() + timeout
    while not test(process_state(pid)):
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for %s (state %s)" % (what, process_state(pid)))
        time.sleep(0.02)


def descendants(pid):
    """Every process below pid, nearest first."""
    found = []
    queue = [pid]
    while queue:
        parent = queue.pop(0)
        try:
            with open("/proc/%d/task/%d/children" % (parent, parent)) as listed:
                children = [int(child) for child in listed.read().split()]
        except OSError:
            continue
        found += children
        queue += children
    return found


def wait_for_program(shell_pid, program, timeout=10.0):
    """The pid of program once it runs below the shell."""
    deadline = time.monotonic() + timeout * TIME_FACTOR
    while time.monotonic() < deadline:
        for pid in descendants(shell_pid):
            if runs_the_program(pid):
                return pid
        time.sleep(0.02)
    raise AssertionError("%s did not start" % program)
