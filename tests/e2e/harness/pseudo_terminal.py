"""A command on a pseudo-terminal of its own, as its controlling terminal,
every byte it writes read by a thread of its own and kept with the time
it came. The tests, the benchmark and the demo recorder run on it."""
import fcntl
import os
import select
import struct
import subprocess
import termios
import threading
import time

from harness.poll import poll, scaled

# Linux's input flag for a keyboard that sends UTF-8, which Python's termios
# does not name.
IUTF8 = 0o40000


class PseudoTerminal:
    def __init__(self, argv, columns=80, rows=25, env=None, stdin=None, stdout=None, stderr=None, preexec=None,
                 typed_ahead=b"", nonblocking=False, keep_slave=False, utf8=None):
        """stdin, stdout, stderr: where those go instead of the terminal. preexec:
        run in the child once the terminal is its own. typed_ahead: typed
        before the command starts, while the terminal is in line mode.
        keep_slave: the terminal's other end stays open here (for its
        modes, and what is left to read on it), so that the command's end
        is no hang-up. utf8: whether the terminal says its keyboard sends
        UTF-8 (IUTF8), as a terminal in a UTF-8 locale does; None: as made."""
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        if utf8 is not None:
            modes = termios.tcgetattr(slave)
            modes[0] = modes[0] | IUTF8 if utf8 else modes[0] & ~IUTF8
            termios.tcsetattr(slave, termios.TCSANOW, modes)
        if nonblocking:
            # Shared with the command: the file description is the same.
            fcntl.fcntl(slave, fcntl.F_SETFL, fcntl.fcntl(slave, fcntl.F_GETFL) | os.O_NONBLOCK)
        # As the command finds them.
        self.modes_before = termios.tcgetattr(slave)
        if typed_ahead:
            os.write(self.master, typed_ahead)
        self.output = bytearray()
        self.marks = []  # (time, bytes so far), at each read
        self.lock = threading.Lock()
        self.reading = threading.Event()
        self.reading.set()
        self.closing = False

        def child_setup():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            if preexec:
                preexec()

        try:
            self.process = subprocess.Popen(argv, stdin=slave if stdin is None else stdin, stdout=stdout or slave,
                                            stderr=stderr or slave,
                                            preexec_fn=child_setup, env=env)
        except BaseException:
            os.close(slave)
            os.close(self.master)
            raise
        self.slave = slave if keep_slave else None
        if not keep_slave:
            os.close(slave)
        self.reader = threading.Thread(target=self.read_all, daemon=True)
        self.reader.start()

    def read_all(self):
        # Never blocked for long, so that close() can take the master away
        # from it: a read in progress would keep the terminal from hanging
        # up, and a closed number may be another file's by the next read.
        while not self.closing:
            if not self.reading.wait(0.05) or not select.select([self.master], [], [], 0.05)[0]:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return  # every other end closed
            if not chunk:
                return
            now = time.monotonic()
            with self.lock:
                self.output += chunk
                self.marks.append((now, len(self.output)))

    def written(self):
        with self.lock:
            return bytes(self.output)

    def type(self, data):
        os.write(self.master, data)

    def unread(self):
        """How many bytes wait on the terminal for the reader."""
        return struct.unpack("i", fcntl.ioctl(self.master, termios.FIONREAD, struct.pack("i", 0)))[0]

    def wait_until_read(self, timeout=10.0):
        """Back once the reader has taken everything written so far: the
        terminal holds nothing more, and nothing more came for a while."""
        seen = {"size": -1, "since": time.monotonic()}

        def read():
            size = len(self.written())
            if self.unread() or size != seen["size"]:
                seen["size"], seen["since"] = size, time.monotonic()
                return False
            return time.monotonic() - seen["since"] > 0.1

        poll(read, "the output to be read", timeout, every=0.01)

    def wait_for_output(self, test, timeout=10.0, what="output"):
        """Back once test(everything written so far) holds; fails at once
        when the command has ended and its output is read without it."""
        def shown():
            if test(self.written()):
                return True
            if self.process.poll() is None:
                return False
            self.wait_until_read()
            if test(self.written()):
                return True
            raise AssertionError("ended with %d before %s: %r" % (self.process.returncode, what,
                                                                   self.written()[-300:]))

        poll(shown, what, timeout, show=lambda: repr(self.written()[-300:]), every=0.005)

    def pause_reading(self):
        self.reading.clear()

    def go_on_reading(self):
        self.reading.set()

    def hang_up(self):
        """Closes the terminal's master end, as a window that closes: once
        the reader has let go of it."""
        self.closing = True
        self.reading.set()
        self.reader.join()
        if self.master is not None:
            os.close(self.master)
            self.master = None

    def close(self):
        """Ends the command if it still runs; what it wrote before it ended
        is read to the end first, where nothing else holds the terminal."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        elif self.slave is None:
            self.reader.join(scaled(5))
        self.hang_up()
        if self.slave is not None:
            os.close(self.slave)
            self.slave = None
