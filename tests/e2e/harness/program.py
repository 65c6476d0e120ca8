"""The program under test: where it is, how it is found running, and how
the tests' signals and time zones reach it."""
import functools
import os
import shlex
import signal
import subprocess
import time

from harness.poll import scaled

E2E = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = os.environ.get("STARSHIP_CLOCK", os.path.join(E2E, "../../build/starship-clock"))
# The program's own file: under an emulator PROGRAM is a script that runs
# the emulator on it.
PROGRAM_FILE = os.path.realpath(os.environ.get("STARSHIP_CLOCK_FILE", PROGRAM))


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
            status = process.wait(scaled(2))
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


def zone_where_it_is_now(hours, minutes, seconds):
    """A TZ setting whose local time of day is the one given, right now."""
    wanted = (hours * 60 + minutes) * 60 + seconds
    offset = (int(time.time()) - wanted) % 86400
    if offset > 43200:
        offset -= 86400
    sign = "-" if offset < 0 else "+"
    offset = abs(offset)
    return "ZZZ%s%02d:%02d:%02d" % (sign, offset // 3600, offset // 60 % 60, offset % 60)
