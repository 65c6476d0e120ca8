"""A display seen through a slow connection: the screen keeps up, and after
the key the shell's prompt comes under the last pass.

Over a real ssh session on loopback, through a relay that carries the
server's bytes at a fixed rate, and on a pseudo-terminal read at a fixed
rate.
Ten seconds of display, then a key: the screen then shows the last pass
and the prompt. How long the prompt took after the key is printed, for the
benchmark's figures, and not held to a bound here."""
import os
import re
import shlex
import sys
import time
import unittest

from harness.output import CLEAR, NORMAL_ROW, STARSHIP_ROW, fields, pass_pattern
from harness.poll import scaled
from harness.program import PROGRAM
from harness.pseudo_terminal import PseudoTerminal
from harness.screen import replay
from harness.slow_link import RateRelay, SlowlyRead
from harness.sshd import Sshd, missing
from harness.tmux import Terminal

DISPLAY_SECONDS = 10
PROMPT = "remote$ "


def last_pass_and_prompt(lines, prompt):
    """Both clock rows on rows 1 and 2 and the shell's prompt on row 3."""
    normal, starship = NORMAL_ROW.match(lines[0]), STARSHIP_ROW.match(lines[1])
    return bool(normal and starship and fields(normal) and fields(starship) and lines[2].startswith(prompt))


def report(what, rate, seconds):
    sys.stderr.write("\n%s at %d B/s: the prompt %.2f s after the key\n" % (what, rate, seconds))


@unittest.skipIf(missing(), missing())
class OverSsh(unittest.TestCase):
    def test_through_a_slow_link_the_prompt_comes_under_the_last_pass(self):
        server = Sshd()
        self.addCleanup(server.close)
        for rate in (5000, 2000):
            with self.subTest(rate=rate):
                relay = RateRelay(server.port, rate)
                self.addCleanup(relay.close)
                shell = "env %s ENV= dash -i" % shlex.quote("PS1=" + PROMPT)
                terminal = Terminal(" ".join(shlex.quote(part) for part in server.client(relay.port, [shell])))
                self.addCleanup(terminal.close)
                terminal.wait_for(lambda lines: any(line.startswith(PROMPT.rstrip()) for line in lines), timeout=30,
                                  what="the remote shell's prompt")
                terminal.send(shlex.quote(PROGRAM), "Enter")
                terminal.wait_for(lambda lines: any("Distrubutor, Tester" in line for line in lines), timeout=30,
                                  what="the banner")
                terminal.send("x")
                terminal.wait_for(lambda lines: NORMAL_ROW.match(lines[0]), timeout=30, what="the display")
                time.sleep(DISPLAY_SECONDS)
                pressed = time.monotonic()
                terminal.send("q")
                terminal.wait_for(lambda lines: last_pass_and_prompt(lines, PROMPT.rstrip()), timeout=scaled(240),
                                  what="the last pass and the prompt")
                report("ssh", rate, time.monotonic() - pressed)
                terminal.close()
                relay.close()


class OnAPseudoTerminalReadSlowly(unittest.TestCase):
    def test_the_prompt_comes_under_the_last_pass(self):
        for rate in (300, 1000, 3000, 10000):
            with self.subTest(rate=rate):
                run = SlowlyRead(["dash", "-i"], rate, env=dict(os.environ, PS1="$ ", ENV=""))
                self.addCleanup(run.close)
                run.wait_for_output(lambda out: out.endswith(b"$ "), timeout=30, what="the prompt")
                run.type(shlex.quote(PROGRAM).encode() + b"\n")
                run.wait_for_output(lambda out: b"Distrubutor, Tester" in out, timeout=60, what="the banner")
                run.type(b"x")
                time.sleep(DISPLAY_SECONDS)
                pressed = time.monotonic()
                run.type(b"q")
                run.wait_for_output(lambda out: out.endswith(b"$ ") and
                                    last_pass_and_prompt(replay(out, strict=False).lines(), "$"),
                                    timeout=scaled(120), what="the last pass and the prompt")
                report("a pseudo-terminal read", rate, time.monotonic() - pressed)
                # The last pass drawn whole on a cleared screen, in place of
                # what the terminal held: what shows is the last pass.
                self.assertRegex(run.written(), re.escape(CLEAR) + pass_pattern(b"\r\n").pattern + rb"\$ ")
                run.close()


if __name__ == "__main__":
    unittest.main()
