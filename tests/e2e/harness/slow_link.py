"""Slow ways to the screen: a TCP relay that carries one direction's bytes
at a fixed rate, as a slow link does, and a pseudo-terminal read at a fixed
rate, as a terminal at the far end of a slow line reads it."""
import os
import select
import socket
import threading
import time

from harness.pseudo_terminal import PseudoTerminal

TICK = 0.01


class Paced:
    """How many bytes a fixed rate lets through by now."""

    def __init__(self, rate):
        self.rate = rate
        self.start = time.monotonic()
        self.passed = 0

    def allowed(self):
        return int((time.monotonic() - self.start) * self.rate) - self.passed

    def took(self, count):
        self.passed += count


class RateRelay:
    """Listens on 127.0.0.1 (port), and carries one connection to target:
    what the client sends at once, what the server sends at rate bytes a
    second, read from the server only as fast as it goes on, so that what
    waits stays in the kernel's buffers as on a slow link."""

    def __init__(self, target_port, rate):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.target_port = target_port
        self.rate = rate
        self.closing = threading.Event()
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        self.listener.settimeout(0.1)
        while not self.closing.is_set():
            try:
                client, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            server = socket.create_connection(("127.0.0.1", self.target_port))
            try:
                self.carry(client, server)
            finally:
                client.close()
                server.close()

    def carry(self, client, server):
        down = Paced(self.rate)
        waiting = b""
        while not self.closing.is_set():
            readable, _, _ = select.select([client, server], [], [], TICK)
            if client in readable:
                data = client.recv(65536)
                if not data:
                    return
                server.sendall(data)
            if not waiting and server in readable:
                waiting = server.recv(max(1, min(4096, int(self.rate * TICK))))
                if not waiting:
                    return
            allowed = down.allowed()
            if waiting and allowed > 0:
                client.sendall(waiting[:allowed])
                down.took(min(allowed, len(waiting)))
                waiting = waiting[allowed:]
            elif not waiting:
                down.start = time.monotonic()
                down.passed = 0

    def close(self):
        self.closing.set()
        self.listener.close()
        self.thread.join(5)


class SlowlyRead(PseudoTerminal):
    """A command on a pseudo-terminal whose master is read at rate bytes a
    second, as the far end of a slow line takes it: what it has read is on
    the screen (written()), with the time it came, and what it has not
    waits in the pseudo-terminal."""

    def __init__(self, argv, rate, **options):
        self.rate = rate
        super().__init__(argv, **options)

    def read_all(self):
        paced = Paced(self.rate)
        while not self.closing:
            allowed = paced.allowed()
            if allowed <= 0:
                time.sleep(TICK)
                continue
            if not select.select([self.master], [], [], TICK)[0]:
                # Nothing to take: the rate is for what there is.
                paced = Paced(self.rate)
                continue
            try:
                data = os.read(self.master, allowed)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.output += data
                self.marks.append((time.monotonic(), len(self.output)))
            paced.took(len(data))
