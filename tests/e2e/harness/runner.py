"""Stands in for a shell inside a tmux pane: prints a few lines, runs the
program on the pane's terminal and records what a shell would see of it.

usage: runner.py RESULT_FILE PROGRAM [ARG...]
"""
import json
import os
import resource
import signal
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from harness.files import write_whole  # noqa: E402
from harness.waiting_input import waiting_input  # noqa: E402


def stty():
    return subprocess.run(["stty", "-g"], stdin=sys.stdin, capture_output=True, text=True).stdout.strip()


child = None
child_done = False


def pass_on_hangup(*_):
    """As an interactive shell does, pass a hangup on to the job; once the
    job is over, the hangup ends the runner itself."""
    if child is None or child_done:
        os._exit(129)
    try:
        os.kill(child.pid, signal.SIGHUP)
    except ProcessLookupError:
        pass


def main():
    global child, child_done
    result_file, program = sys.argv[1], sys.argv[2:]
    # Like a shell, outlive the Ctrl-C meant for the program; a handler
    # (unlike SIG_IGN) is not passed on to it.
    signal.signal(signal.SIGINT, lambda *_: None)
    signal.signal(signal.SIGQUIT, lambda *_: None)
    signal.signal(signal.SIGHUP, pass_on_hangup)
    # The fault-signal tests kill the program with SIGSEGV and the like.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    print("first line before the program")
    print("second line before the program", flush=True)
    before = stty()
    # RUNNER_STDIN=pipe: the keys come from a pipe that stays open and
    # empty, as in "sleep 30 | program", while the screen is the terminal.
    stdin = subprocess.PIPE if os.environ.get("RUNNER_STDIN") == "pipe" else None
    child = subprocess.Popen(program, stdin=stdin)
    write_whole(result_file + ".pid", str(child.pid))
    status = child.wait()
    child_done = True
    # After a hangup there is no terminal left to ask.
    try:
        after = stty()
        left = waiting_input(sys.stdin.fileno()).decode("latin-1")
    except (OSError, termios.error):
        after, left = None, None
    write_whole(result_file, json.dumps({"status": status, "stty_before": before, "stty_after": after, "left": left}))
    while after is not None:
        time.sleep(60)


main()
