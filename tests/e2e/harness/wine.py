"""What the tests of the Windows build under wine share: wine itself, the
pane's terminal as wine's console leaves it, and the console driver
(tests/win/console_driver.cpp), which types, breaks and reads the console's
modes from inside the program's own console."""
import functools
import os
import shlex
import subprocess
import tempfile
import termios
import time

from harness.files import remove_made
from harness.output import BANNER, NORMAL_ROW
from harness.poll import poll, scaled, stays
from harness.processes import process_state, stat_fields
from harness.program import PROGRAM
from harness.program_run import ProgramRun, TerminalTest

WINE = shlex.split(os.environ.get("STARSHIP_WINE", "wine64"))
# How long a program may take to start under wine: on a busy machine wine
# has at times taken over 20 s to start one (its own services and desktop
# starting with it).
WINE_START_S = 60.0

# How the program reaches the screen: "vt" sequences, or the console API's
# calls ("console_api"), as on a console without VT processing.
OUTPUT = os.environ.get("STARSHIP_OUTPUT", "vt")
DRIVER = os.environ.get("STARSHIP_CONSOLE_DRIVER", os.path.join(os.path.dirname(PROGRAM), "tests/console_driver.exe"))

# The console's modes (wincon.h).
ENABLE_PROCESSED_INPUT = 0x0001
ENABLE_LINE_INPUT = 0x0002
ENABLE_ECHO_INPUT = 0x0004
ENABLE_VIRTUAL_TERMINAL_PROCESSING = 0x0004

# Key records: down, virtual key, scan code, character, control state.
LEFT_ALT = 0x0002
KEY_A = (0x41, 0x1e, ord("a"))
KEY_Q = (0x51, 0x10, ord("q"))
ALT = (0x12, 0x38, 0)
SHIFT = (0x10, 0x2a, 0)


@functools.lru_cache(maxsize=None)
def wine_major():
    """The major version of the wine that runs the tests (8 on Debian 12, 10
    on Debian 13)."""
    shown = subprocess.run([*WINE, "--version"], capture_output=True, text=True).stdout
    digits = shown.strip().removeprefix("wine-").split(".")[0]
    return int(digits) if digits.isdigit() else 0


def windows_path(path):
    """The path as a program under wine names it, on the drive that is /."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def keyboard_taken(terminal):
    """Whether wine's console has taken the pane's keyboard: until it has,
    the terminal still echoes what is typed (a Ctrl-C as "^C") by itself,
    and it takes it at a moment of its own, not before the banner."""
    fd = os.open(terminal.pane_tty(), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        return not termios.tcgetattr(fd)[3] & termios.ECHO
    finally:
        os.close(fd)


class WineRun(ProgramRun):
    """The program under wine in the runner's terminal: wine's console
    takes the terminal's keyboard and its modes, and passes the program's
    output on its own way."""

    # Given the time wine takes to start on a busy machine.
    start_s = WINE_START_S

    def __init__(self, program=None, **options):
        super().__init__(program=program or [*WINE, PROGRAM], **options)

    def wait_for_banner(self, timeout=None):
        """As for any run; a start that never shows tells what runs on the
        pane's terminal, and in what state."""
        return self.telling_what_runs(lambda: super(WineRun, self).wait_for_banner(timeout))

    def wait_for_banner_alone(self):
        """The banner below the runner's lines, and the keyboard wine's."""
        lines = self.telling_what_runs(super().wait_for_banner_alone)
        self.terminal.wait_for(lambda _: keyboard_taken(self.terminal), what="wine's console to take the keyboard")
        return lines

    def telling_what_runs(self, wait):
        try:
            return wait()
        except AssertionError as error:
            raise AssertionError("%s\nrunning there: %s" % (error, processes_shown(self.terminal))) from None

    def left(self, result):
        """Unseen: a key the program leaves stays in wine's console."""
        return None

    def modes_given_back(self, result):
        return modes_given_back(result["stty_before"], result["stty_after"], self.terminal)


def processes_shown(terminal):
    """Each process of the pane's, as its name, state and the kernel's wait
    it sleeps in."""
    def shown(pid):
        try:
            with open("/proc/%d/comm" % pid) as comm, open("/proc/%d/wchan" % pid) as wchan:
                return "%d %s %s %s" % (pid, comm.read().strip(), process_state(pid), wchan.read().strip() or "-")
        except OSError:
            return "%d gone" % pid

    return "; ".join(shown(found[0]) for found in sorted(terminal.processes())) or "nothing"


class WineTest(TerminalTest):
    run_class = WineRun

    def start_driven(self, before_start=(), **options):
        """A run of the program under the console driver; lines of
        before_start are done before the modes are read and the program
        starts."""
        driven = DrivenRun()
        self.addCleanup(driven.remove)
        for line in (*before_start, "modes", "start"):
            driven.say(line)
        driven.run = self.start(program=[*WINE, DRIVER, windows_path(driven.commands),
                                         windows_path(driven.report), windows_path(PROGRAM)], **options)
        driven.wait_for_report(lambda lines: "started" in lines, "the program to start", WINE_START_S)
        return driven


# What wine's console takes of the terminal for its keyboard (its server's
# console.c): input, output, control and local flags; wine 10's takes ISIG
# too, for the Ctrl-C that it reads itself.
def wines_console_takes():
    return (termios.BRKINT | termios.ICRNL | termios.INPCK | termios.IXON, 0,
            termios.CSIZE | termios.PARENB,
            termios.IEXTEN | termios.ECHO | termios.ECHONL | termios.ICANON
            | (termios.ISIG if wine_major() >= 10 else 0))


def terminal_modes(terminal):
    """The pane's terminal's modes now, as stty -g gives them."""
    fd = os.open(terminal.pane_tty(), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        return subprocess.run(["stty", "-g"], stdin=fd, capture_output=True, text=True).stdout.strip()
    finally:
        os.close(fd)


def modes_given_back(before, after, terminal):
    """The terminal's modes as found and as given back, to be the same.
    Under wine they are wine's console's to take and give back, never the
    program's (whose own are the console's modes, see test_console_modes):
    it gives them back when it ends, a moment after the program, and on a
    busy machine at times not at all. So they are read again until they
    are back, and what may stay is only what wine's console takes."""
    if after == before:
        return before, after
    try:
        poll(lambda: terminal_modes(terminal) == before, "wine's console to give back the modes", timeout=5,
             every=0.05)
        return before, before
    except AssertionError:
        return beyond_wines_console(before), beyond_wines_console(terminal_modes(terminal))


def beyond_wines_console(modes):
    """The terminal's modes (as stty -g gives them) but what wine's console
    takes of them."""
    fields = modes.split(":")
    for at, taken in enumerate(wines_console_takes()):
        fields[at] = "%x" % (int(fields[at], 16) & ~taken)
    return ":".join(fields)


class DrivenRun:
    """The driver's two files: the commands it is given and its report."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="starship-driver-")
        self.commands = os.path.join(self.folder, "commands")
        self.report = os.path.join(self.folder, "report")
        self.run = None
        open(self.commands, "w").close()

    def remove(self):
        remove_made(self.folder)

    def say(self, line):
        with open(self.commands, "a") as commands:
            commands.write(line + "\n")

    def key(self, down, key, state=0):
        self.keys((down, key, state, 1))

    def keys(self, *records):
        """Key records (down, key, state, repeat count), written into the
        console together."""
        self.say("key " + "; ".join("%d %#x %#x %#x %#x %d" % (down, *key, state, repeat)
                                    for down, key, state, repeat in records))

    def report_lines(self):
        try:
            with open(self.report) as report:
                return report.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_for_report(self, test, what, timeout=20.0):
        return poll(lambda: test(self.report_lines()) and self.report_lines(), what, timeout,
                    show=lambda: "report: %r" % self.report_lines(), every=0.05)

    def done_so_far(self):
        """Back once the driver has done every command given so far."""
        self.modes_now()

    def modes_now(self):
        """The console's input and output modes, read while the program runs."""
        count = sum(line.startswith("modes ") for line in self.report_lines())
        self.say("modes")
        lines = self.wait_for_report(lambda lines: sum(line.startswith("modes ") for line in lines) > count,
                                     "the modes")
        return modes_of([line for line in lines if line.startswith("modes ")][-1])

    def end(self, timeout=20.0):
        """The program's status and the console's modes before and after."""
        lines = self.wait_for_report(lambda lines: "done" in lines, "the program to end", timeout)
        modes = [modes_of(line) for line in lines if line.startswith("modes ")]
        status = int([line for line in lines if line.startswith("status ")][0].split()[1])
        return status, modes[0], modes[-1]

    def left(self):
        """The key presses the program left unread in the console once it
        ended, each as "CHAR*REPEAT" (the character in hex)."""
        return [line for line in self.report_lines() if line.startswith("left")][0].split()[1:]


def modes_of(line):
    _, input_mode, output_mode = line.split()
    return int(input_mode, 16), int(output_mode, 16)


def whole_caret_c(lines):
    """The screen's rows with a "^C" that wine's console broke in two made
    whole again. Wine's console passes the VT sequences on to the terminal
    but keeps them in its own model of the screen as text, a cell a byte,
    and where that text reaches the end of a row of its model it writes a
    line end of its own, which can fall between the "^" and the "C": the
    "^" then stands at column 1 of a row, and the "C" at column 1 of the
    next, the rest of that row erased, or over the "I" of a copy of a row
    that the console left there before."""
    lines = list(lines)
    for at in range(len(lines) - 1):
        below = lines[at + 1]
        if lines[at].startswith("^") and not lines[at].startswith("^C") and (below == "C" or
                                                                             below.startswith("Ct is now ")):
            lines[at], lines[at + 1] = "^C" + lines[at][2:], ("I" + below[1:] if below != "C" else "")
    return lines


def display_runs_on(run, seconds=0.6):
    """Whether the display goes on: after the seconds given, in which a key
    left over would end it, its normal row still moves, twice. A display
    that has ended leaves its last rows standing, however long wine takes
    to end the program's process."""
    time.sleep(scaled(seconds))
    rows = set()

    def moved_twice():
        row = run.terminal.screen()[0]
        if NORMAL_ROW.match(row):
            rows.add(row)
        return len(rows) >= 3

    try:
        poll(moved_twice, "the normal row to move", timeout=20, every=0.05)
    except AssertionError:
        return False
    return not run.ended()


def banner_stays(run, seconds=0.6):
    """Whether the banner stands alone below the runner's lines for the
    seconds given."""
    return stays(lambda: (lambda lines: lines[2:5] == BANNER and not any(lines[5:]))(run.terminal.screen()), seconds)


def console_host(terminal):
    """The process id of wine's console (conhost.exe) on the pane's terminal:
    its controlling terminal (wine 8), or one it has open (wine 10, which
    starts it with none)."""
    pane_tty = terminal.pane_tty()
    device = os.stat(pane_tty).st_rdev
    for name in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % name, "rb") as cmdline:
                if b"conhost" not in cmdline.read():
                    continue
            fields = stat_fields(int(name))
            opened = [os.readlink("/proc/%s/fd/%s" % (name, fd)) for fd in os.listdir("/proc/%s/fd" % name)]
            if (fields and int(fields[4]) == device) or pane_tty in opened:
                return int(name)
        except (OSError, ValueError):
            continue
    raise AssertionError("no conhost.exe on the pane's terminal")
