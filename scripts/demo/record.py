"""Records the program as a person runs it: asciinema records an
interactive shell on a pseudo-terminal of 80 columns by 6 rows, and this
script types into that terminal, waiting for the screen to answer.

usage: record.py BUILD_DIR OUT.cast
"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

build, out = sys.argv[1], sys.argv[2]
COLUMNS, ROWS = 80, 6

environment = dict(os.environ, TERM="xterm-256color", PS1="$ ", PATH=build + ":" + os.environ["PATH"],
                   HOME=os.path.dirname(out))
environment.pop("PROMPT_COMMAND", None)
pid, master = pty.fork()
if pid == 0:
    os.execvpe("asciinema", ["asciinema", "rec", "--quiet", "--overwrite", "--cols", str(COLUMNS),
                             "--rows", str(ROWS), "--command", "bash --norc --noprofile -i", out], environment)
fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
seen = b""


def read_for(seconds):
    global seen
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if select.select([master], [], [], max(0, end - time.monotonic()))[0]:
            try:
                seen += os.read(master, 65536)
            except OSError:
                return


def wait_for(text, timeout=20):
    end = time.monotonic() + timeout
    while text not in seen:
        if time.monotonic() > end:
            raise SystemExit("record: no %r on the screen; it ends %r" % (text, seen[-200:]))
        read_for(0.05)


def type_slowly(text):
    for character in text:
        os.write(master, character.encode())
        read_for(0.09)


wait_for(b"$ ")
read_for(0.8)
type_slowly("starship-clock")
read_for(0.4)
os.write(master, b"\r")
wait_for(b"Distrubutor, Tester")
read_for(1.5)
os.write(master, b"x")               # the start key
wait_for(b"starship time")
read_for(4.5)
mark = len(seen)
os.write(master, b"\r")              # ends the display; the shell reads it
while seen[mark:].count(b"$ ") < 2:
    read_for(0.05)
read_for(1.5)
os.write(master, b"exit\r")
read_for(0.5)
os.waitpid(pid, 0)
