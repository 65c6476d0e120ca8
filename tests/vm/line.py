"""The host's end of the guest's serial line, ttyS0: what the guest sends,
each piece with the time it was read, and keys sent back.

QEMU's 16550A sends every byte at once whatever speed the guest sets, so a
slow line is made here: at most baud/10 bytes a second are read (ten bits a
byte: start, eight, stop). What the guest sends beyond that waits in QEMU's
end of the socket pair (a few bytes with its small send buffer, see
machine.socket_pair), then in the UART's FIFO, and then fills the guest's
own transmit buffer, as a real line's would."""
import re
import select
import threading
import time

import vm_path  # noqa: F401
from harness.poll import poll  # noqa: E402


class Line:
    def __init__(self, sock):
        self.sock = sock
        self.sock.setblocking(False)
        self.lock = threading.Lock()
        self.pieces = []  # (time read, bytes)
        self.total = 0
        self.baud = None
        self.reading = True
        self.closed = False
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    # How fast it is taken.

    def pace(self, baud):
        """At most baud/10 bytes a second from now on; None: all at once."""
        with self.lock:
            self.baud = baud
            self.tokens = 0.0
            self.since = time.monotonic()

    def stop_reading(self):
        """Nothing more is read until go_on(): the line's far end is gone."""
        with self.lock:
            self.reading = False

    def go_on(self):
        with self.lock:
            self.reading = True
            self.tokens = 0.0
            self.since = time.monotonic()

    def _allowed(self):
        """How many bytes may be read now. A line that had nothing to carry
        has not saved up its time: at most a hundredth of a second's bytes
        are kept in hand."""
        with self.lock:
            if not self.reading:
                return 0
            if self.baud is None:
                return 65536
            now = time.monotonic()
            rate = self.baud / 10
            self.tokens = min(self.tokens + (now - self.since) * rate, max(1.0, rate / 100))
            self.since = now
            return max(0, int(self.tokens))

    def _read(self):
        while not self.closed:
            allowed = self._allowed()
            if allowed == 0:
                time.sleep(0.002)
                continue
            try:
                ready = select.select([self.sock], [], [], 0.05)[0]
            except (OSError, ValueError):
                return
            if not ready:
                continue
            try:
                data = self.sock.recv(allowed)
            except BlockingIOError:
                continue
            except OSError:
                return
            if not data:
                return
            now = time.monotonic()
            with self.lock:
                self.pieces.append((now, data))
                self.total += len(data)
                if self.baud is not None:
                    self.tokens -= len(data)

    def close(self):
        self.closed = True
        self.thread.join(2)

    # What came.

    def received(self, since=0):
        """The bytes read from the count since on."""
        with self.lock:
            data = b"".join(piece for _, piece in self.pieces)
        return data[since:]

    def count(self):
        with self.lock:
            return self.total

    def timed(self):
        with self.lock:
            return list(self.pieces)

    def wait_for(self, pattern, since=0, timeout=30.0, what=None):
        """The match of pattern (bytes, a regular expression) in what came
        from since on, once it is there."""
        found = poll(lambda: re.search(pattern, self.received(since), re.S), what or "%r on the line" % pattern,
                     timeout, show=lambda: "the line gave: %r" % self.received(since)[-1500:], every=0.01)
        return found

    # What goes.

    def send(self, data, gap=0.0):
        """data sent to the guest, with gap seconds between its bytes."""
        if not gap:
            self.sock.sendall(data)
            return
        for index in range(len(data)):
            if index:
                time.sleep(gap)
            self.sock.sendall(data[index:index + 1])
