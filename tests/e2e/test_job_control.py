"""Job control for a program started with a stop signal ignored: Ctrl-Z
cannot stop it, and sent on with bg it cannot stop again, so it runs on in
the background without touching the terminal's modes until fg."""
import os
import shlex
import time
import unittest

from harness import BANNER, NORMAL_ROW, PROGRAM, STARSHIP_ROW, Terminal, bytes_written, process_state


def with_ignored(name):
    """The command line that starts the program with signal name ignored."""
    return "sh -c %s %s" % (shlex.quote('trap "" %s; exec "$0"' % name), shlex.quote(PROGRAM))


class WithAStopSignalIgnored(unittest.TestCase):
    def setUp(self):
        self.terminal = Terminal("env PS1='$ ' bash --norc --noprofile -i")
        self.addCleanup(self.terminal.close)
        self.terminal.wait_for(lambda lines: lines[0].startswith("$"), what="the prompt")

    def type_line(self, text):
        self.terminal.send("-l", text)
        self.terminal.send("Enter")

    def saved(self, name):
        path = os.path.join(self.terminal.dir, name)
        self.terminal.wait_for(lambda lines: os.path.exists(path), what="stty -g > " + name)
        time.sleep(0.1)
        with open(path) as saved:
            return saved.read()

    def start_display(self, ignored):
        self.type_line("stty -g > %s/before; clear; %s" % (self.terminal.dir, with_ignored(ignored)))
        self.terminal.wait_for(lambda lines: BANNER[0] in lines, what="the banner")
        self.terminal.send("x")
        self.wait_for_moving_rows()

    def wait_for_moving_rows(self):
        """Back once the normal row has changed twice, both rows shown."""
        for _ in range(2):
            seen = self.terminal.screen()[0]
            self.terminal.wait_for(lambda lines: NORMAL_ROW.match(lines[0]) and STARSHIP_ROW.match(lines[1])
                                   and lines[0] != seen, what="the clock to move")

    def end_with_a_key(self):
        self.terminal.send("q")
        self.terminal.wait_for(lambda lines: lines[2].startswith("$ q"), what="the key left for the shell")
        self.terminal.send("C-u")
        self.type_line("echo status=$?; stty -g > %s/after" % self.terminal.dir)
        self.terminal.wait_for(lambda lines: any(line.startswith("status=0") for line in lines), what="status 0")
        self.assertEqual(self.saved("after"), self.saved("before"))

    def test_ctrl_z_with_sigtstp_ignored_leaves_the_display_running(self):
        self.start_display("TSTP")
        self.terminal.send("C-z")
        self.wait_for_moving_rows()
        self.assertFalse(any("Stopped" in line for line in self.terminal.screen()))
        self.end_with_a_key()

    def test_bg_with_sigttou_ignored_leaves_the_modes_alone_until_fg(self):
        self.start_display("TTOU")
        self.terminal.send("C-z")
        self.terminal.wait_for(lambda lines: any("Stopped" in line for line in lines), what="the job to stop")
        # One line, so that no key of the shell's is waiting while the job
        # runs on in the background, where it cannot stop again; fg once
        # the test has seen it run.
        go = os.path.join(self.terminal.dir, "go")
        self.type_line("bg; jobs -p %%1 > %s/pid; stty -g > %s/background; until [ -e %s ]; do sleep 0.05; done; fg"
                       % (self.terminal.dir, self.terminal.dir, go))
        pid = int(self.saved("pid"))
        # It goes on with its passes (75 bytes each) and is not stopped.
        for _ in range(2):
            written = bytes_written(pid)
            self.terminal.wait_for(lambda lines: bytes_written(pid) >= written + 10 * 75,
                                   what="the job in the background to write ten passes")
            self.assertNotEqual(process_state(pid), "T")
        self.assertEqual(self.saved("background"), self.saved("before"))
        with open(go, "w"):
            pass
        # fg sends a running job no SIGCONT: the program finds the terminal
        # its own again, and a key ends the display.
        self.wait_for_moving_rows()
        self.end_with_a_key()


if __name__ == "__main__":
    unittest.main()
