"""A terminal in tmux: a private server per terminal, keys typed with
send-keys, the screen read with capture-pane. Closed, it ends every
process of its panes."""
import os
import shutil
import subprocess
import time

from harness.files import remove_made
from harness.poll import poll
from harness.processes import descendants, end_processes, identity, in_session_on, wait_gone


class Terminal:
    """One tmux server with one pane of the given size running a command."""

    def __init__(self, command, width=80, height=25, env=None):
        self.socket = "starship-e2e-%d-%d" % (os.getpid(), time.monotonic_ns())
        # tmux leaves its socket behind when the server is killed.
        self.socket_path = os.path.join(os.environ.get("TMUX_TMPDIR", "/tmp"), "tmux-%d" % os.getuid(), self.socket)
        self.left = None
        # tmux runs the pane's command with the user's login shell, and dash
        # (a Debian user's /bin/sh) stays as its parent where bash would
        # make way for it: the pane runs it with bash for every user.
        environment = dict(os.environ, TERM="xterm-256color", SHELL=shutil.which("bash"), **(env or {}))
        try:
            subprocess.run(self.tmux_args("new-session", "-d", "-x", str(width), "-y", str(height), command),
                           check=True, env=environment)
            self.tmux("set-option", "-g", "remain-on-exit", "on")
        except BaseException:
            self.close()
            raise

    def tmux_args(self, *args):
        return ["tmux", "-L", self.socket, "-f", "/dev/null", *args]

    def tmux(self, *args):
        return subprocess.run(self.tmux_args(*args), check=True, capture_output=True, text=True).stdout

    def send(self, *keys):
        self.tmux("send-keys", *keys)

    def send_bytes(self, data):
        self.tmux("send-keys", "-H", *("%02x" % byte for byte in data))

    def screen(self):
        lines = self.tmux("capture-pane", "-p").split("\n")
        return lines[:-1] if lines and lines[-1] == "" else lines

    def cursor(self):
        """Column and row of the cursor, both from 1."""
        x, y = self.tmux("display-message", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(x) + 1, int(y) + 1

    def pane_pid(self):
        return int(self.tmux("display-message", "-p", "#{pane_pid}").strip())

    def pane_tty(self):
        return self.tmux("display-message", "-p", "#{pane_tty}").strip()

    def wait_for(self, test, timeout=10.0, what="the screen"):
        """Polls the screen until test(lines) is true; returns the lines."""
        seen = {}

        def shown():
            seen["lines"] = self.screen()
            return test(seen["lines"]) and seen["lines"]

        return poll(shown, what, timeout, show=lambda: "\n".join(seen.get("lines", [])), every=0.05,
                    ignoring=(IndexError, AttributeError))

    def wait_for_cursor(self, column, row, timeout=10.0):
        """Back once the cursor stands at column and row: rows written a
        write each reach the screen a write at a time, so a cursor read
        right after one row shows may come before the next."""
        poll(lambda: self.cursor() == (column, row), "the cursor at column %d of row %d" % (column, row), timeout,
             show=lambda: "the cursor at %s; screen:\n%s" % (self.cursor(), "\n".join(self.screen())), every=0.01)

    def processes(self):
        """Every process of the panes: each pane's command and what runs
        below it, and what is left in its session on its terminal."""
        found = set()
        listed = subprocess.run(self.tmux_args("list-panes", "-a", "-F", "#{pane_pid} #{pane_dead} #{pane_tty}"),
                                capture_output=True, text=True).stdout
        for pane in listed.splitlines():
            pid, dead, tty = pane.split()
            pid = int(pid)
            below = [] if dead == "1" else [pid, *descendants(pid)]
            try:
                below += in_session_on(pid, os.stat(tty).st_rdev)
            except OSError:
                pass
            found.update(identity(process) for process in below)
        # Wine's server outlives the program, for every test of the build.
        return [process for process in found if process and not is_wineserver(process[0])]

    def hang_up(self):
        """Closes the terminal as a person closes its window: its processes
        are sent the hang-up, and close() ends any that outlive it."""
        if self.left is None:
            self.left = self.processes()
            subprocess.run(self.tmux_args("kill-server"), capture_output=True)

    def close(self):
        """Ends every process of the panes, then the server: a shell left
        behind by a failing test would read its closed terminal for ever."""
        ended = []
        if self.left is None:
            # Twice: what a process forked meanwhile is found the second time.
            for _ in range(2):
                found = self.processes()
                end_processes(found)
                ended += found
            self.hang_up()
        end_processes(self.left)
        wait_gone(ended + self.left)
        remove_made(self.socket_path)


def is_wineserver(pid):
    try:
        with open("/proc/%d/comm" % pid) as comm:
            return comm.read().startswith("wineserver")
    except OSError:
        return False
