"""Records the program as a person runs it: asciinema records an
interactive shell on a pseudo-terminal of 80 columns by 6 rows (the
tests' runner), and this script types into that terminal, waiting for the
screen to answer.

usage: record.py BUILD_DIR OUT.cast
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from harness.pseudo_terminal import PseudoTerminal  # noqa: E402

build, out = sys.argv[1], sys.argv[2]
COLUMNS, ROWS = 80, 6

environment = dict(os.environ, TERM="xterm-256color", PS1="$ ", PATH=build + ":" + os.environ["PATH"],
                   HOME=os.path.dirname(out))
environment.pop("PROMPT_COMMAND", None)
terminal = PseudoTerminal(["asciinema", "rec", "--quiet", "--overwrite", "--cols", str(COLUMNS), "--rows", str(ROWS),
                           "--command", "bash --norc --noprofile -i", out], columns=COLUMNS, rows=ROWS,
                          env=environment)


def wait_for(test, what, timeout=20):
    try:
        terminal.wait_for_output(test, timeout, what)
    except AssertionError as error:
        raise SystemExit("record: %s" % error)


def type_slowly(text):
    for character in text:
        terminal.type(character.encode())
        time.sleep(0.09)


# The pauses are the picture's: what a person takes in before typing on.
wait_for(lambda seen: b"$ " in seen, "the prompt")
time.sleep(0.8)
type_slowly("starship-clock")
time.sleep(0.4)
terminal.type(b"\r")
wait_for(lambda seen: b"Distrubutor, Tester" in seen, "the banner")
time.sleep(1.5)
terminal.type(b"x")               # the start key
wait_for(lambda seen: b"starship time" in seen, "the clocks")
time.sleep(4.5)
mark = len(terminal.written())
terminal.type(b"\r")              # ends the display; the shell reads it
wait_for(lambda seen: seen[mark:].count(b"$ ") >= 2, "the prompt back")
time.sleep(1.5)
terminal.type(b"exit\r")
terminal.process.wait()
terminal.close()
