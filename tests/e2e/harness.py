"""Drives the built program in a real terminal: a private tmux server per
test, keys typed with send-keys, the screen read with capture-pane."""
import functools
import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = os.environ.get("STARSHIP_CLOCK", os.path.join(os.path.dirname(__file__), "../../build/starship-clock"))
HERE = os.path.dirname(os.path.abspath(__file__))
# The program's own file: under an emulator PROGRAM is a script that runs
# the emulator on it.
PROGRAM_FILE = os.path.realpath(os.environ.get("STARSHIP_CLOCK_FILE", PROGRAM))
# How much longer the timed steps may take: above 1 where the program runs
# slower, under an emulator (set from tests/CMakeLists.txt).
TIME_FACTOR = float(os.environ.get("STARSHIP_TIME_FACTOR", "1"))

NORMAL_ROW = re.compile(r"^It is now (\d\d):(\d\d):(\d\d)\.(\d\d) normal time$")
STARSHIP_ROW = re.compile(r"^It is now (\d\d):(\d\d):(\d\d)\.(\d\d) starship time$")
BANNER = [" Kelvoran from Quorbel!", " Ardoline: Author, Founder, Main Kid", " Pelkrun: Distrubutor, Tester"]


def fields(match):
    """Hours, minutes, seconds and hundredths of a row, each checked in range."""
    values = tuple(int(group) for group in match.groups())
    hours, minutes, seconds, hundredths = values
    assert hours < 24 and minutes < 60 and seconds < 60 and hundredths < 100, values
    return values


def process_state(pid):
    """The one-letter state of a process (R, S, T, Z...), or None once it is
    gone. A process that is being reaped as its stat is read may give
    nothing to read."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None


def process_gone(pid, timeout):
    """Whether the process has ended (or is a zombie) within timeout seconds."""
    deadline = time.monotonic() + timeout * TIME_FACTOR
    while time.monotonic() < deadline:
        if process_state(pid) in (None, "Z", "X"):
            return True
        time.sleep(0.02)
    return False


def zone_where_it_is_now(hours, minutes, seconds):
    """A TZ setting whose local time of day is the one given, right now."""
    wanted = (hours * 60 + minutes) * 60 + seconds
    offset = (int(time.time()) - wanted) % 86400
    if offset > 43200:
        offset -= 86400
    sign = "-" if offset < 0 else "+"
    offset = abs(offset)
    return "ZZZ%s%02d:%02d:%02d" % (sign, offset // 3600, offset // 60 % 60, offset % 60)


def remove_made(*paths):
    """Removes what a test made, also when a process that is still ending
    writes there meanwhile."""
    deadline = time.monotonic() + 5
    for path in paths:
        while os.path.lexists(path) and time.monotonic() < deadline:
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path, ignore_errors=True)
            else:
                try:
                    os.unlink(path)
                except FileNotFoundError:
                    pass
            if os.path.lexists(path):
                time.sleep(0.02)


@functools.lru_cache(maxsize=None)
def program_signal(name):
    """The signal to send from here that reaches the program as signal name,
    and the one it is then seen to die of. The C library keeps the lowest
    real-time signals (musl one more than glibc), and qemu-user keeps some
    of this machine's and carries SIGABRT on one of them: the probe of
    STARSHIP_SIGNAL_PROBE, built and run as the program is, tells."""
    probe = os.environ.get("STARSHIP_SIGNAL_PROBE")
    number = getattr(signal, name)
    if not probe:
        return number, number
    for candidate in [number, *range(signal.SIGRTMIN, signal.SIGRTMAX + 1)]:
        process = subprocess.Popen([*shlex.split(probe), name], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        try:
            process.stdout.readline()
            os.kill(process.pid, candidate)
            # One the emulator keeps for itself reaches nothing.
            status = process.wait(2 * TIME_FACTOR)
            if process.stdout.read() == b"caught\n" and status < 0:
                return candidate, -status
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        finally:
            process.stdout.close()
    # None does (qemu-user has no host signal for the target's SIGRTMAX): the
    # signal as it is, which reaches the program as a lower one.
    return number, number


def bytes_written(pid):
    """All the process has handed to write(2) so far (Linux's /proc)."""
    with open("/proc/%d/io" % pid) as io:
        for line in io:
            if line.startswith("wchar:"):
                return int(line.split()[1])
    raise AssertionError("no wchar in /proc/PID/io")


def wait_until_writes_stand_still(pid, timeout=60.0):
    """Back once the process has written nothing for a while: its writes
    wait for a terminal that takes no more."""
    deadline = time.monotonic() + timeout * TIME_FACTOR
    last, since = -1, time.monotonic()
    while time.monotonic() < deadline:
        now = bytes_written(pid)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since > 0.5:
            return
        time.sleep(0.05)
    raise AssertionError("the terminal kept taking output")


def runs_the_program(pid):
    """Whether the process runs the program, itself or under the emulator,
    whose arguments name the program's file."""
    try:
        if os.path.realpath("/proc/%d/exe" % pid) == PROGRAM_FILE:
            return True
        with open("/proc/%d/cmdline" % pid, "rb") as cmdline:
            arguments = cmdline.read().split(b"\0")
    except OSError:
        return False
    return PROGRAM_FILE != os.path.realpath(PROGRAM) and os.fsencode(PROGRAM_FILE) in arguments


def hundredths_of_day(values):
    hours, minutes, seconds, hundredths = values
    return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths


class Terminal:
    """One tmux server with one pane of the given size running a command."""

    def __init__(self, command, width=80, height=25, env=None):
        self.socket = "starship-e2e-%d-%d" % (os.getpid(), time.monotonic_ns())
        # tmux leaves its socket behind when the server is killed.
        self.socket_path = os.path.join(os.environ.get("TMUX_TMPDIR", "/tmp"), "tmux-%d" % os.getuid(), self.socket)
        self.dir = tempfile.mkdtemp(prefix="starship-e2e-")
        # tmux runs the pane's command with the user's login shell, and dash
        # (a Debian user's /bin/sh) stays as its parent where bash would
        # make way for it: the pane runs it with bash for every user.
        environment = dict(os.environ, TERM="xterm-256color", SHELL=shutil.which("bash"), **(env or {}))
        try:
            subprocess.run(self.tmux_args("new-session", "-d", "-x", str(width), "-y", str(height), command),
                           check=True, env=environment)
            self.tmux("set-option", "-g", "remain-on-exit", "on")
        except BaseException:
            self.close()
            raise

    def tmux_args(self, *args):
        return ["tmux", "-L", self.socket, "-f", "/dev/null", *args]

    def tmux(self, *args):
        return subprocess.run(self.tmux_args(*args), check=True, capture_output=True, text=True).stdout

    def send(self, *keys):
        self.tmux("send-keys", *keys)

    def send_bytes(self, data):
        self.tmux("send-keys", "-H", *("%02x" % byte for byte in data))

    def screen(self):
        lines = self.tmux("capture-pane", "-p").split("\n")
        return lines[:-1] if lines and lines[-1] == "" else lines

    def cursor(self):
        """Column and row of the cursor, both from 1."""
        x, y = self.tmux("display-message", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(x) + 1, int(y) + 1

    def pane_pid(self):
        return int(self.tmux("display-message", "-p", "#{pane_pid}").strip())

    def wait_for(self, test, timeout=10.0, what="the screen"):
        """Polls the screen until test(lines) is true; returns the lines."""
        deadline = time.monotonic() + timeout * TIME_FACTOR
        while True:
            lines = self.screen()
            try:
                if test(lines):
                    return lines
            except (IndexError, AttributeError):
                pass
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; screen:\n%s" % (what, "\n".join(lines)))
            time.sleep(0.05)

    def close(self):
        subprocess.run(self.tmux_args("kill-server"), capture_output=True)
        remove_made(self.dir, self.socket_path)


class ProgramRun:
    """The program run under runner.py in a fresh terminal."""

    def __init__(self, width=80, height=25, program=None, env=None, prefix=()):
        """prefix: a command that runs the runner, as "unshare -m ..." does."""
        self.result_file = None
        self.terminal = None
        self.directory = tempfile.mkdtemp(prefix="starship-run-")
        self.result_file = os.path.join(self.directory, "result.json")
        command = " ".join(shlex.quote(part) for part in
                           [*prefix, sys.executable, os.path.join(HERE, "runner.py"), self.result_file,
                            *(program or [PROGRAM])])
        try:
            self.terminal = Terminal(command, width, height, env)
        except BaseException:
            self.close()
            raise

    def wait_for_banner(self):
        return self.terminal.wait_for(lambda lines: lines[2:5] == BANNER, what="the banner")

    def wait_for_display(self):
        return self.terminal.wait_for(
            lambda lines: NORMAL_ROW.match(lines[0]) and STARSHIP_ROW.match(lines[1]), what="both clock rows")

    def pid(self, timeout=10.0):
        """The program's process id, once the runner has started it."""
        deadline = time.monotonic() + timeout * TIME_FACTOR
        while time.monotonic() < deadline:
            try:
                with open(self.result_file + ".pid") as pid:
                    return int(pid.read())
            except (FileNotFoundError, ValueError):
                time.sleep(0.02)
        raise AssertionError("the program did not start")

    def result(self, timeout=10.0):
        deadline = time.monotonic() + timeout * TIME_FACTOR
        while not os.path.exists(self.result_file):
            if time.monotonic() > deadline:
                raise AssertionError("the program did not end; screen:\n" + "\n".join(self.terminal.screen()))
            time.sleep(0.05)
        with open(self.result_file) as result:
            return json.load(result)

    def close(self):
        if self.terminal:
            self.terminal.close()
        remove_made(self.directory)


class TerminalTest(unittest.TestCase):
    def start(self, **options):
        run = ProgramRun(**options)
        self.addCleanup(run.close)
        return run

    def start_display(self, **options):
        """A run past its start key, both clock rows on the screen."""
        run = self.start(**options)
        run.wait_for_banner()
        run.terminal.send("x")
        run.wait_for_display()
        return run

    def assertLeftAsFound(self, result):
        self.assertEqual(result["stty_before"], result["stty_after"])


# Linux's input flag for a keyboard that sends UTF-8, which Python's termios
# does not name.
IUTF8 = 0o40000

def pass_pattern(line_end):
    row = rb"(It is now \d\d:\d\d:\d\d\.\d\d %s time)" + re.escape(line_end)
    return re.compile(rb"\x1b\[H" + row % rb"normal" + row % rb"starship")


BANNER_BYTES = b"".join(line.encode() + b"\r\n" for line in BANNER)
CLEAR = b"\x1b[H\x1b[2J"


def split_passes(output, line_end=b"\r\n"):
    """The passes of a whole run's output, which must be the banner, the
    clear and nothing but whole passes after it; each row ends with
    line_end, as the terminal shows it."""
    banner = b"".join(line.encode() + line_end for line in BANNER)
    assert output.startswith(banner + CLEAR), output[:200]
    rest = output[len(banner + CLEAR):]
    pattern = pass_pattern(line_end)
    passes = []
    at = 0
    while at < len(rest):
        match = pattern.match(rest, at)
        assert match, "torn output at byte %d: %r" % (at, rest[at:at + 80])
        passes.append(match)
        at = match.end()
    return passes


class PtyRun:
    """The program on a pseudo-terminal of its own, as its controlling
    terminal, with every byte it writes recorded."""

    def __init__(self, stdout=None, stderr=None, preexec=None, columns=80, rows=25, typed_ahead=b"",
                 nonblocking=False, utf8=True):
        """utf8: the terminal says its keyboard sends UTF-8 (IUTF8), as a
        terminal in a UTF-8 locale does."""
        import fcntl
        import struct
        import termios
        import threading
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        modes = termios.tcgetattr(self.slave)
        modes[0] = modes[0] | IUTF8 if utf8 else modes[0] & ~IUTF8
        termios.tcsetattr(self.slave, termios.TCSANOW, modes)
        self.modes_before = termios.tcgetattr(self.slave)
        if nonblocking:
            # Shared with the program: the file description is the same.
            fcntl.fcntl(self.slave, fcntl.F_SETFL, fcntl.fcntl(self.slave, fcntl.F_GETFL) | os.O_NONBLOCK)
        # Typed before the program starts, while the terminal is still in
        # line mode.
        if typed_ahead:
            os.write(self.master, typed_ahead)
        self.output = bytearray()
        self.lock = threading.Lock()
        self.reading = threading.Event()
        self.reading.set()
        self.closing = False

        def child_setup():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            if preexec:
                preexec()

        self.process = subprocess.Popen([PROGRAM], stdin=self.slave, stdout=stdout or self.slave,
                                        stderr=stderr or self.slave, preexec_fn=child_setup)
        self.reader = threading.Thread(target=self.read_all, daemon=True)
        self.reader.start()

    def read_all(self):
        while True:
            self.reading.wait()
            if self.closing:
                return
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return
            if not chunk:
                return
            with self.lock:
                self.output += chunk

    def stall_reader(self, timeout=60.0):
        """Stops reading until the terminal takes no more, and returns once
        the program's writes have stood still for a while: they wait (or
        fail with EAGAIN when the terminal is non-blocking)."""
        self.reading.clear()
        wait_until_writes_stand_still(self.process.pid, timeout)

    def wait_until_read(self, timeout=10.0):
        """Back once the reader has taken everything written so far: the
        terminal holds nothing more, and nothing more came for a while."""
        import fcntl
        import struct
        import termios
        deadline = time.monotonic() + timeout * TIME_FACTOR
        last, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            unread = struct.unpack("i", fcntl.ioctl(self.master, termios.FIONREAD, struct.pack("i", 0)))[0]
            now = len(self.written())
            if unread or now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since > 0.1:
                return
            time.sleep(0.01)
        raise AssertionError("the output did not settle")

    def go_on_reading(self):
        self.reading.set()

    def written(self):
        with self.lock:
            return bytes(self.output)

    def wait_for_output(self, test, timeout=10.0, what="output"):
        deadline = time.monotonic() + timeout * TIME_FACTOR
        while not test(self.written()):
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s: %r" % (what, self.written()[-300:]))
            time.sleep(0.02)

    def stop(self):
        """SIGSTOP, and back once the program is really stopped."""
        os.kill(self.process.pid, signal.SIGSTOP)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            if process_state(self.process.pid) == "T":
                return
            time.sleep(0.005)
        raise AssertionError("the program did not stop")

    def type(self, data):
        os.write(self.master, data)

    def wait(self, timeout=10.0):
        return self.process.wait(timeout)

    def modes_now(self):
        import termios
        return termios.tcgetattr(self.slave)

    def left_input(self):
        """What is still waiting to be read on the terminal."""
        import select
        import termios
        saved = termios.tcgetattr(self.slave)
        raw = termios.tcgetattr(self.slave)
        raw[3] &= ~(termios.ICANON | termios.ECHO)
        raw[6][termios.VMIN] = 0
        raw[6][termios.VTIME] = 0
        termios.tcsetattr(self.slave, termios.TCSANOW, raw)
        data = b""
        try:
            while select.select([self.slave], [], [], 0.2)[0]:
                chunk = os.read(self.slave, 64)
                if not chunk:
                    break
                data += chunk
        finally:
            termios.tcsetattr(self.slave, termios.TCSANOW, saved)
        return data

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        # The reader must be gone before the master's number can be reused.
        self.closing = True
        self.reading.set()
        for fd in (self.slave, self.master):
            try:
                os.close(fd)
            except OSError:
                pass
            self.reader.join(2)


class PtyTest(unittest.TestCase):
    def start(self, line_end=b"\r\n", **options):
        """A run on its pseudo-terminal, the banner written (each of its
        lines ending with line_end, as the terminal shows it)."""
        run = PtyRun(**options)
        self.addCleanup(run.close)
        banner = b"".join(line.encode() + line_end for line in BANNER)
        run.wait_for_output(lambda out: out.endswith(banner), what="the banner")
        return run

    def start_display(self, passes=2, **options):
        """A run past its start key, a few passes shown."""
        run = self.start(**options)
        run.type(b"x")
        run.wait_for_output(lambda out: out.count(b"starship time") >= passes, what="passes")
        return run
