"""What is left waiting to be read on a terminal, taken without a line end:
the key that ended a run stays there for the shell."""
import os
import select
import termios


def waiting_input(fd, quiet=0.3):
    """The bytes waiting on the terminal open as fd, once nothing more has
    come for quiet seconds. Read out of line mode, which would hold back a
    key with no line end, and without echo; the terminal's modes are put
    back as they were."""
    saved = termios.tcgetattr(fd)
    raw = termios.tcgetattr(fd)
    raw[3] &= ~(termios.ICANON | termios.ECHO)
    raw[6][termios.VMIN] = 0
    raw[6][termios.VTIME] = 0
    termios.tcsetattr(fd, termios.TCSANOW, raw)
    data = b""
    try:
        while select.select([fd], [], [], quiet)[0]:
            chunk = os.read(fd, 64)
            if not chunk:
                break
            data += chunk
    finally:
        termios.tcsetattr(fd, termios.TCSANOW, saved)
    return data
