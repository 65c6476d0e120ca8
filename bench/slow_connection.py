#!/usr/bin/env python3
"""Times how soon the shell's prompt follows the key that ends the display,
seen through a slow connection: over ssh on loopback through a relay that
carries the server's bytes at a fixed rate, and on a pseudo-terminal read at
a fixed rate; ten seconds of display before the key. A column for each
build folder given, min, median and max of the runs.

usage: bench/slow_connection.py [--build DIR]... [--runs N] [--seconds S]

The ssh runs need openssh-server and openssh-client (scripts/install-deps
installs them with the test tools); run as root, the server gets a /run and
/var/log of its own in a mount namespace.
"""
import argparse
import os
import shlex
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness.output import NORMAL_ROW, STARSHIP_ROW  # noqa: E402
from harness.screen import replay  # noqa: E402
from harness.slow_link import RateRelay, SlowlyRead  # noqa: E402
from harness.sshd import Sshd, missing  # noqa: E402
from harness.tmux import Terminal  # noqa: E402

PROMPT = "remote$ "
SSH_RATES = (5000, 2000)
PTY_RATES = (300, 1000, 3000, 10000)


def last_pass_and_prompt(lines, prompt):
    return bool(NORMAL_ROW.match(lines[0]) and STARSHIP_ROW.match(lines[1]) and lines[2].startswith(prompt))


def wait(test, what, timeout):
    end = time.monotonic() + timeout
    while not test():
        if time.monotonic() > end:
            raise SystemExit("bench: no %s within %d s" % (what, timeout))
        time.sleep(0.02)


def over_ssh(server, program, rate, seconds):
    relay = RateRelay(server.port, rate)
    shell = "env %s ENV= dash -i" % shlex.quote("PS1=" + PROMPT)
    terminal = Terminal(" ".join(shlex.quote(part) for part in server.client(relay.port, [shell])))
    try:
        wait(lambda: any(line.startswith(PROMPT.rstrip()) for line in terminal.screen()), "remote prompt", 60)
        terminal.send(shlex.quote(program), "Enter")
        wait(lambda: any("Distrubutor, Tester" in line for line in terminal.screen()), "banner", 60)
        terminal.send("x")
        time.sleep(seconds)
        pressed = time.monotonic()
        terminal.send("q")
        wait(lambda: last_pass_and_prompt(terminal.screen(), PROMPT.rstrip()), "prompt after the key", 600)
        return time.monotonic() - pressed
    finally:
        terminal.close()
        relay.close()


def on_a_slow_pty(program, rate, seconds):
    run = SlowlyRead(["dash", "-i"], rate, env=dict(os.environ, PS1="$ ", ENV=""))
    try:
        wait(lambda: run.written().endswith(b"$ "), "prompt", 60)
        run.type(shlex.quote(program).encode() + b"\n")
        wait(lambda: b"Distrubutor, Tester" in run.written(), "banner", 120)
        run.type(b"x")
        time.sleep(seconds)
        pressed = time.monotonic()
        run.type(b"q")
        wait(lambda: run.written().endswith(b"$ ") and
             last_pass_and_prompt(replay(run.written(), strict=False).lines(), "$"), "prompt after the key", 600)
        return time.monotonic() - pressed
    finally:
        run.close()


def spread(values):
    values = sorted(values)
    return "%.2f, %.2f, %.2f s" % (values[0], statistics.median(values), values[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", help="a build folder, more than one for a column each")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10.0, help="the display's time before the key")
    options = parser.parse_args()
    folders = options.build or [os.path.join(os.path.dirname(__file__), "..", "build")]
    programs = [os.path.join(os.path.abspath(folder), "starship-clock") for folder in folders]
    rows = []
    reason = missing()
    server = Sshd() if not reason else None
    try:
        for rate in SSH_RATES:
            if server is None:
                rows.append(("ssh through %d B/s" % rate, ["not run: %s" % reason] * len(programs)))
                continue
            rows.append(("ssh through %d B/s: key to prompt" % rate,
                         [spread([over_ssh(server, program, rate, options.seconds) for _ in range(options.runs)])
                          for program in programs]))
    finally:
        if server is not None:
            server.close()
    for rate in PTY_RATES:
        rows.append(("pseudo-terminal read at %d B/s" % rate,
                     [spread([on_a_slow_pty(program, rate, options.seconds) for _ in range(options.runs)])
                      for program in programs]))
    width = max(len(name) for name, _ in rows)
    cells = [max(len(values[i]) for _, values in rows + [("", folders)]) for i in range(len(programs))]
    print("key to the shell's prompt, %g s of display first; min, median, max of %d runs" %
          (options.seconds, options.runs))
    print(" " * (width + 2) + "  ".join("%-*s" % (cells[i], folder) for i, folder in enumerate(folders)))
    for name, values in rows:
        print(("%-*s  " % (width, name)) + "  ".join("%-*s" % (cells[i], value) for i, value in enumerate(values)))


main()
