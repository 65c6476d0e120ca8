"""Stands in for a shell inside a tmux pane: prints a few lines, runs the
program on the pane's terminal and records what a shell would see of it.

usage: runner.py RESULT_FILE PROGRAM [ARG...]
"""
import json
import os
import resource
import select
import signal
import subprocess
import sys
import termios
import time


def stty():
    return subprocess.run(["stty", "-g"], stdin=sys.stdin, capture_output=True, text=True).stdout.strip()


def pending_input():
    """The bytes left waiting in the terminal, read without a line end."""
    fd = sys.stdin.fileno()
    saved = termios.tcgetattr(fd)
    raw = termios.tcgetattr(fd)
    raw[3] &= ~(termios.ICANON | termios.ECHO)
    raw[6][termios.VMIN] = 0
    raw[6][termios.VTIME] = 0
    termios.tcsetattr(fd, termios.TCSANOW, raw)
    data = b""
    try:
        while select.select([fd], [], [], 0.3)[0]:
            chunk = os.read(fd, 64)
            if not chunk:
                break
            data += chunk
    finally:
        termios.tcsetattr(fd, termios.TCSANOW, saved)
    return data.decode("latin-1")


def main():
    result_file, program = sys.argv[1], sys.argv[2:]
    # Like a shell, outlive the Ctrl-C meant for the program; a handler
    # (unlike SIG_IGN) is not passed on to it.
    signal.signal(signal.SIGINT, lambda *_: None)
    signal.signal(signal.SIGQUIT, lambda *_: None)
    # The fault-signal tests kill the program with SIGSEGV and the like.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    print("first line before the program")
    print("second line before the program", flush=True)
    before = stty()
    child = subprocess.Popen(program)
    with open(result_file + ".pid", "w") as out:
        out.write(str(child.pid))
    status = child.wait()
    after = stty()
    left = pending_input()
    with open(result_file + ".tmp", "w") as out:
        json.dump({"status": status, "stty_before": before, "stty_after": after, "left": left}, out)
    os.rename(result_file + ".tmp", result_file)
    while True:
        time.sleep(60)


main()
