#!/usr/bin/env python3
"""Boots the virtual machine of the tests (tests/vm/) with the static
x86-64 build and measures the program on its serial line, read by the host
at 115200, 9600 and 2400 baud: the display's passes and bytes a second,
how long a key and Ctrl-C take to end it, and how old a row is when it
reaches the host.

usage: bench/serial_line.py [--build DIR] [--presses N] [--seconds S]

DIR is a linux-musl build folder (build-linux-musl by default); the kernel
is the one scripts/install-kernel fetches.
"""
import argparse
import os
import random
import re
import statistics
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "vm"))
import vm_path  # noqa: F401,E402

BAUDS = (115200, 9600, 2400)
NORMAL = re.compile(rb"It is now (\d\d):(\d\d):(\d\d)\.(\d\d) normal time\r\n")


class Run(unittest.TestCase):
    """Holds the guest's cleanups, as a test class does."""


def guest_clock_offset(machine):
    """The guest's wall clock less the host's, in seconds, from a reading
    taken between two of the host's; and half the time between them, its
    uncertainty."""
    before = time.time()
    text = machine.run("adjtimex")
    after = time.time()
    seconds = int(re.search(r"time\.tv_sec:\s*(\d+)", text).group(1))
    micro = int(re.search(r"time\.tv_usec:\s*(\d+)", text).group(1))
    return seconds + micro / 1e6 - (before + after) / 2, (after - before) / 2


def guest_time(machine, path):
    """The guest's wall clock as adjtimex wrote it into path, once there."""
    from harness.poll import poll
    text = poll(lambda: machine.run("cat %s 2>/dev/null" % path, check=False)[1], path, timeout=120, every=0.05)
    machine.run("rm -f %s" % path)
    seconds = int(re.search(r"time\.tv_sec:\s*(\d+)", text).group(1))
    micro = int(re.search(r"time\.tv_usec:\s*(\d+)", text).group(1))
    return seconds + micro / 1e6


def at_speed(shell, baud):
    shell.line.go_on()
    shell.line.pace(None if baud == 115200 else baud)
    at = shell.at()
    shell.type_line("stty %d" % baud)
    shell.wait_for(rb"\r\n\$ (?:\x1b\[6n)?$", at, timeout=60)


def one_run(shell, machine, baud, ending, seconds, offset):
    """Starts the display, measures it over seconds, ends it with ending
    (a byte); gives what was measured."""
    from serial_shell import PROMPT
    end_file = "/tmp/ended"
    machine.run("rm -f %s %s.part" % (end_file, end_file))
    at = shell.at()
    shell.type_line("starship-clock; adjtimex >%s.part; mv %s.part %s" % (end_file, end_file, end_file))
    shell.wait_for(rb"Distrubutor, Tester\r\n", at, timeout=120)
    shell.send(b"x")
    # The rows queue up for a second of the line before the count starts.
    shell.wait_for(rb"starship time\r\n", at, timeout=60)
    time.sleep(1.5)
    start_count, start = shell.at(), time.monotonic()
    time.sleep(seconds)
    end_count, end = shell.at(), time.monotonic()
    # The writer blocked on a full buffer wakes only when fewer than 256
    # bytes are left: the key comes at a moment of its own in that cycle.
    time.sleep(random.uniform(0, 4096 * 10 / baud))
    end_count, end = shell.at(), time.monotonic()
    pieces = shell.line.timed()
    sent = time.time()
    shell.send(ending)
    shell.wait_for(rb"\r\n" + PROMPT, end_count, timeout=180)
    shown = time.time()
    ended = guest_time(machine, end_file) - offset

    # The screen as the host's end of the line shows it, from the command
    # on: where each pass leaves the cursor below the rows, and when.
    from harness.screen import Screen
    screen = Screen(strict=False)
    wall_of_monotonic = time.time() - time.monotonic()
    count = 0
    passes = []  # (when read, where in the stream, the normal row)
    for read_at, data in pieces:
        count += len(data)
        if count <= at:
            continue
        rests = len(screen.rests)
        screen.feed(data[max(0, len(data) - (count - at)):])
        for lines in screen.rests[rests:]:
            if not passes or lines[0] != passes[-1][2]:
                passes.append((read_at, count, lines[0]))
    counted = [one for one in passes if start_count < one[1] <= end_count]
    result = {
        "bytes a second": (end_count - start_count) / (end - start),
        "passes a second": len(counted) / (end - start),
        "to exit": ended - sent,
        "to the prompt": shown - sent,
    }
    # A row's age: the normal row after one at .49 was read from the
    # guest's clock as it was written; the host's clock when it came, less
    # the guest's offset, says when that was.
    ages = []
    for (_, _, before), (read_at, _, row) in zip(counted, counted[1:]):
        found, previous = NORMAL.match(row.encode() + b"\r\n"), NORMAL.match(before.encode() + b"\r\n")
        if found and previous and previous.group(4) == b"49":
            h, m, s, c = (int(group) for group in found.groups())
            written = ((h * 60 + m) * 60 + s) + c / 100
            guest_now = (read_at + wall_of_monotonic + offset) % 86400
            # (Within half a day either way: a row read a moment before midnight.)
            ages.append((guest_now - written + 43200) % 86400 - 43200)
    result["ages"] = ages
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build-linux-musl"))
    parser.add_argument("--presses", type=int, default=3, help="runs a speed, each ended by a key and by Ctrl-C")
    parser.add_argument("--seconds", type=float, default=6.0, help="how long each run is measured")
    options = parser.parse_args()
    os.environ["STARSHIP_CLOCK"] = os.path.join(options.build, "starship-clock")
    os.environ.setdefault("STARSHIP_VM_KERNEL", os.path.join(
        os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache")), "starship-clock", "kernel", "vmlinuz"))
    import machine
    from serial_shell import SerialShell

    reason = machine.missing()
    if reason:
        raise SystemExit("bench: %s" % reason)
    guest = machine.Machine(Run)
    try:
        shell = SerialShell(guest)
        offset, uncertainty = guest_clock_offset(guest)
        rows = []
        for baud in BAUDS:
            at_speed(shell, baud)
            runs = {b"q": [], b"\x03": []}
            for _ in range(options.presses):
                for ending in runs:
                    runs[ending].append(one_run(shell, guest, baud, ending, options.seconds, offset))
                    if ending == b"q":
                        shell.send(b"\x7f")
            rows.append((baud, runs))
        at_speed(shell, 115200)
        shell.close()
    finally:
        Run.doClassCleanups()

    def spread(values, unit, scale=1.0):
        values = sorted(value * scale for value in values)
        return "%.2f, %.2f, %.2f %s" % (values[0], statistics.median(values), values[-1], unit)

    print("starship-clock on a serial line in a virtual machine (%s, %s), the host's reading paced"
          % (os.path.basename(os.path.realpath(os.environ["STARSHIP_VM_KERNEL"])), machine.accelerator()))
    print("guest clock read to +-%.0f ms; min, median, max of %d runs each" % (uncertainty * 1000, options.presses))
    for baud, runs in rows:
        every = runs[b"q"] + runs[b"\x03"]
        ages = [age for run in every for age in run["ages"]]
        print("%6d baud (%d B/s)" % (baud, baud // 10) if baud != 115200 else "%6d baud (not paced)" % baud)
        print("  bytes a second        %s" % spread([run["bytes a second"] for run in every], "B/s"))
        print("  passes a second       %s" % spread([run["passes a second"] for run in every], ""))
        print("  key to exit           %s" % spread([run["to exit"] for run in runs[b"q"]], "s"))
        print("    to its prompt       %s" % spread([run["to the prompt"] for run in runs[b"q"]], "s"))
        print("  Ctrl-C to exit        %s" % spread([run["to exit"] for run in runs[b"\x03"]], "s"))
        print("    to its prompt       %s" % spread([run["to the prompt"] for run in runs[b"\x03"]], "s"))
        print("  a row's age at host   %s (%d rows)" % (spread(ages, "s") if ages else "none seen", len(ages)))


if __name__ == "__main__":
    main()
