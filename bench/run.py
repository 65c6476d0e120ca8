#!/usr/bin/env python3
"""Runs the built program on a pseudo-terminal for a set number of display
passes and prints one table of what a pass costs, a column for each build
given: a Windows build folder (starship-clock.exe) runs under wine, in the
prefix its tests made (tests/wine/prefix DIR/wineprefix start).

usage: bench/run.py [--build DIR]... [--passes N] [--peer]
"""
import argparse
import os
import platform
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness.pseudo_terminal import PseudoTerminal  # noqa: E402
from harness.processes import descendants  # noqa: E402
from harness.screen import Screen  # noqa: E402
from harness.tmux import Terminal  # noqa: E402


class StarshipSteps:
    """Where in a run's growing output the starship row stepped: once every
    100 passes, exactly, which counts the passes however few bytes a pass
    sends. Read where each pass leaves the cursor below the rows. (Wine's
    console sends sequences of its own: passed over.)"""

    def __init__(self):
        self.screen = Screen(strict=False)
        self.rests = 0
        self.steps = []  # the offset in the output of each step
        self.row = None

    def __call__(self, output):
        self.screen.feed(output[self.screen.fed:])
        for lines, offset in list(zip(self.screen.rests, self.screen.rest_offsets))[self.rests:]:
            if lines[1].endswith("starship time") and lines[1] != self.row:
                if self.row is not None:
                    self.steps.append(offset)
                self.row = lines[1]
        self.rests = len(self.screen.rests)
        return len(self.steps)


# Wine's console adds bytes of its own around each line (a carriage return,
# cursor hiding): the banner's end is found past them.
BANNER_END = b"Distrubutor, Tester"


class Pty(PseudoTerminal):
    """A program on a pseudo-terminal of its own (the tests' runner), its
    output timestamped as it is read."""

    def __init__(self, argv):
        super().__init__(argv, env=dict(os.environ, TERM="xterm-256color"))

    def wait_for(self, test, timeout=60.0):
        try:
            self.wait_for_output(test, timeout)
        except AssertionError as error:
            raise SystemExit("bench: %s" % error)

    def wait4(self):
        _, status, usage = os.wait4(self.process.pid, 0)
        self.process.returncode = os.waitstatus_to_exitcode(status)
        return usage


def peak_resident_kib(pid):
    """VmHWM of a running process: wait4's maximum would count the pages of
    the forked interpreter from before the exec."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


class Build:
    """How to run one build folder's program and its bare waits."""

    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        self.windows = os.path.exists(os.path.join(self.folder, "starship-clock.exe"))
        suffix = ".exe" if self.windows else ""
        prefix = []
        if self.windows:
            wine = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "wine", "run")
            prefix = [wine, os.path.join(self.folder, "wineprefix")]
        self.program = prefix + [os.path.join(self.folder, "starship-clock" + suffix)]
        self.bare_waits = prefix + [os.path.join(self.folder, "bare_waits" + suffix)]
        # (Two folders of one name are told apart by the folder above.)
        self.name = os.path.basename(self.folder) + (" (wine)" if self.windows else "")


def run_program(program, passes):
    """One timed run: pass period, CPU, bytes, key-to-exit, peak memory."""
    run = Pty(program)
    run.wait_for(lambda out: BANNER_END in out)
    run.type(b"x")
    steps = StarshipSteps()
    run.wait_for(lambda out: steps(out) >= max(passes // 100, 2))
    peak = peak_resident_kib(run.process.pid)
    # The last row has just arrived, so the key test has just been made:
    # press at a random point of the pass instead.
    time.sleep(random.uniform(0, 0.0072))
    pressed = time.monotonic()
    run.type(b"q")
    usage = run.wait4()
    key_to_exit = time.monotonic() - pressed
    run.close()
    output = run.written()
    if run.process.returncode != 0:
        raise SystemExit("bench: the program ended with %d" % run.process.returncode)

    def time_of(byte):  # when the byte at this offset reached the terminal
        for when, size in run.marks:
            if size >= byte:
                return when
        return run.marks[-1][0]

    # From the starship row's first step (pass 100) to its last.
    first, last = steps.steps[0], steps.steps[-1]
    measured = 100 * (len(steps.steps) - 1)
    period = (time_of(last) - time_of(first)) / measured
    return {
        "passes": measured,
        # (The run's own passes, for its CPU time: up to the last step and
        # the one of the key.)
        "run_passes": 100 * len(steps.steps) + 1,
        "period_us": period * 1e6,
        "cpu_s": usage.ru_utime + usage.ru_stime,
        "user_s": usage.ru_utime,
        "bytes_per_pass": (last - first) / measured,
        "key_to_exit_ms": key_to_exit * 1e3,
        "max_rss_kib": peak,
    }


def strace_calls(program, passes):
    """System calls the program makes, counted by strace -c."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".strace") as log:
        run = Pty(["strace", "-f", "-c", "-o", log.name, *program])
        run.wait_for(lambda out: BANNER_END in out)
        run.type(b"x")
        steps = StarshipSteps()
        run.wait_for(lambda out: steps(out) >= passes // 100 if passes > 1 else out.endswith(b"starship time\r\n"))
        run.type(b"q")
        run.wait4()
        run.close()
        counts = {}
        for line in log.read().splitlines():
            fields = line.split()
            if len(fields) >= 5 and fields[0][0].isdigit() and fields[-1] != "total":
                counts[fields[-1]] = int(fields[3])
        return counts


def calls_per_pass(program, passes):
    """Calls of the display alone: a long run less a run of one pass."""
    long_run = strace_calls(program, passes)
    short_run = strace_calls(program, 1)
    names = sorted(set(long_run) | set(short_run))
    per_pass = {name: (long_run.get(name, 0) - short_run.get(name, 0)) / (passes - 1) for name in names}
    return {name: value for name, value in per_pass.items() if value > 0.001}


def bare_period(bare_waits, passes):
    """The bare waits' period and CPU time, both in microseconds a pass."""
    process = subprocess.Popen([*bare_waits, str(passes)], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               text=True)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise SystemExit("bench: the bare waits ended with %d" % process.returncode)
    return float(output.split()[0]), (usage.ru_utime + usage.ru_stime) / passes * 1e6


def cpu_seconds(pid):
    """The time a process has run on a processor, to the nanosecond."""
    with open("/proc/%d/schedstat" % pid) as schedstat:
        return int(schedstat.read().split()[0]) / 1e9


def tmux_cpu(program, seconds):
    """CPU seconds of the program and of the tmux server that shows it, over
    the same seconds of the display."""
    command = " ".join("'%s'" % part for part in program)
    terminal = Terminal(command)
    try:
        server = int(terminal.tmux("display-message", "-p", "#{pid}").strip())
        deadline = time.monotonic() + 60
        while not any("Distrubutor" in line for line in terminal.screen()):
            if time.monotonic() > deadline:
                raise SystemExit("bench: no banner in tmux")
            time.sleep(0.05)
        pane = terminal.pane_pid()
        found = [pid for pid in [pane] + descendants(pane)
                 if os.path.basename(os.readlink("/proc/%d/exe" % pid)) == "starship-clock"]
        terminal.send("x")
        time.sleep(1)
        before = cpu_seconds(server), cpu_seconds(found[0])
        time.sleep(seconds)
        return cpu_seconds(server) - before[0], cpu_seconds(found[0]) - before[1]
    finally:
        terminal.close()


def tmux_rows(builds, periods, runs, seconds=10):
    """The program's CPU and tmux's, a pass, in runs that take the builds in
    turn, so that what else the machine does falls on each alike: the
    median of each."""
    shown = [[] for _ in builds]
    for _ in range(runs):
        for index, build in enumerate(builds):
            shown[index].append(tmux_cpu(build.program, seconds))
    rows = []
    for index, period in enumerate(periods):
        passes = seconds / (period / 1e6)
        tmux = statistics.median(one[0] for one in shown[index]) / passes * 1e6
        ours = statistics.median(one[1] for one in shown[index]) / passes * 1e6
        rows.append([("in tmux, CPU per pass (median of %d)" % runs, "%.1f us" % ours),
                     ("  of tmux showing it", "%.1f us" % tmux)])
    return rows


def run_peer(seconds):
    """tty-clock redrawing every 7.17 ms, for the same time."""
    run = Pty(["tty-clock", "-d", "0", "-a", "7170000"])
    time.sleep(0.5)
    start_bytes = len(run.written())
    start = time.monotonic()
    time.sleep(seconds)
    bytes_written = len(run.written()) - start_bytes
    took = time.monotonic() - start
    peak = peak_resident_kib(run.process.pid)
    pressed = time.monotonic()
    run.type(b"q")
    usage = run.wait4()
    key_to_exit = time.monotonic() - pressed
    run.close()
    return {"cpu_s": usage.ru_utime + usage.ru_stime, "wall_s": took + 0.5, "bytes_per_s": bytes_written / took,
            "key_to_exit_ms": key_to_exit * 1e3, "max_rss_kib": peak}


def cpu_model():
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.machine()


def measure(build, passes):
    """The rows of one build's column."""
    bare, bare_cpu = bare_period(build.bare_waits, passes)
    ours = run_program(build.program, passes)
    wall = ours["run_passes"] * ours["period_us"] / 1e6
    # A key lands at a random point of a pass: take several.
    exits = sorted(run_program(build.program, 30)["key_to_exit_ms"] for _ in range(7))
    calls = calls_per_pass(build.program, passes) if shutil.which("strace") and not build.windows else None
    cpu_share = ours["cpu_s"] / wall * 100
    rows = [
        ("passes measured", "%d" % ours["passes"]),
        ("pass period", "%.1f us" % ours["period_us"]),
        ("bare waits, same run", "%.1f us" % bare),
        ("period / bare waits", "%.4f (%+.2f%%)" % (ours["period_us"] / bare, (ours["period_us"] / bare - 1) * 100)),
        ("CPU per pass", "%.1f us (user %.1f us)" % (ours["cpu_s"] / ours["run_passes"] * 1e6,
                                                     ours["user_s"] / ours["run_passes"] * 1e6)),
        ("CPU share of one core", "%.3f%%" % cpu_share),
        ("  bare waits alone", "%.1f us a pass, %.3f%% of a core" % (bare_cpu, bare_cpu / bare * 100)),
    ]
    if build.windows:
        rows.append(("system calls per pass", "not counted under wine"))
    else:
        rows.append(("system calls per pass", "%.2f" % sum(calls.values()) if calls else "strace not found"))
        if calls:
            rows.append(("  of which", ", ".join("%s %.2f" % item for item in sorted(calls.items(),
                                                                                   key=lambda item: -item[1]))))
    rows += [
        ("bytes to the terminal per pass", "%.1f" % ours["bytes_per_pass"]),
        ("key press to exit, 7 presses", "min %.1f, median %.1f, max %.1f ms" % (exits[0], exits[3], exits[-1])),
        ("peak resident memory", "%d KiB" % ours["max_rss_kib"]),
    ]
    return rows, wall, ours["period_us"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", action="append",
                        help="a build folder, more than one for a column each (default: build)")
    parser.add_argument("--passes", type=int, default=1400)
    parser.add_argument("--peer", action="store_true", help="also measure tty-clock, if installed")
    parser.add_argument("--tmux-runs", type=int, default=5, help="runs in tmux a build, for the CPU a pass there")
    options = parser.parse_args()
    folders = options.build or [os.path.join(os.path.dirname(__file__), "..", "build")]
    # bare_waits is not built by default: build it, and the program if it is stale.
    for folder in folders:
        built = subprocess.run(["cmake", "--build", folder, "--target", "starship-clock", "bare_waits"],
                               stdout=sys.stderr)
        if built.returncode != 0:
            raise SystemExit("bench: %s does not build" % folder)
    builds = [Build(folder) for folder in folders]
    for build in builds:
        if [other.name for other in builds].count(build.name) > 1:
            build.name = os.path.join(os.path.basename(os.path.dirname(build.folder)), build.name)
    passes = options.passes

    columns = []
    periods = []
    wall = 0
    for build in builds:
        rows, wall, period = measure(build, passes)
        columns.append(rows)
        periods.append(period)
    # The CPU a pass costs in tmux, the program's and tmux's own.
    native = [(build, period) for build, period in zip(builds, periods) if not build.windows]
    if native and shutil.which("tmux"):
        for (build, _), rows in zip(native, tmux_rows(*zip(*native), options.tmux_runs)):
            columns[builds.index(build)] += rows
    names = [name for name, _ in max(columns, key=len)]
    table = [(name, [dict(column).get(name, "") for column in columns]) for name in names]
    peer = run_peer(wall) if options.peer and shutil.which("tty-clock") else None
    if peer:
        redraws = peer["wall_s"] / 0.00717
        table += [(name, [value] + [""] * (len(builds) - 1)) for name, value in [
            ("peer: tty-clock -d 0 -a 7170000", ""),
            ("  CPU share of one core", "%.3f%%" % (peer["cpu_s"] / peer["wall_s"] * 100)),
            ("  CPU per 7.17 ms redraw", "%.1f us" % (peer["cpu_s"] / redraws * 1e6)),
            ("  bytes to the terminal per redraw", "%.1f" % (peer["bytes_per_s"] * 0.00717)),
            ("  key press to exit", "%.1f ms" % peer["key_to_exit_ms"]),
            ("  peak resident memory", "%d KiB" % peer["max_rss_kib"]),
        ]]
    machine = "%s, %d cores, Linux %s" % (cpu_model(), os.cpu_count(), platform.release())
    print("starship-clock benchmark on %s" % machine)
    width = max(len(name) for name, _ in table)
    cells = [max(len(values[i]) for _, values in table + [("", [build.name for build in builds])])
             for i in range(len(builds))]
    if len(builds) > 1:
        print(("%-*s  " % (width, "")) + "  ".join("%-*s" % (cells[i], build.name) for i, build in enumerate(builds)))
    for name, values in table:
        print((("%-*s  " % (width, name)) + "  ".join("%-*s" % (cells[i], value) for i, value in enumerate(values))).rstrip())


main()
