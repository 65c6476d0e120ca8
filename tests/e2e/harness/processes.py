"""Processes as Linux's /proc shows them: a process's state, what runs
below it, what it has written, and the ending of what a test left."""
import os
import signal
import time

from harness.poll import poll


def stat_fields(pid):
    """The fields of /proc/PID/stat after the command's name, from the
    state on, or None once the process is gone. A process that is being
    reaped as its stat is read may give nothing to read."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None
    return fields or None


def process_state(pid):
    """The one-letter state of a process (R, S, T, Z...), or None once it is
    gone."""
    fields = stat_fields(pid)
    return fields[0] if fields else None


def wait_for_state(pid, test, what="the process", timeout=10.0):
    """Back once test(state) holds for the process's state."""
    poll(lambda: test(process_state(pid)), what, timeout, show=lambda: "state %s" % process_state(pid), every=0.005)


def process_gone(pid, timeout):
    """Whether the process has ended (or is a zombie) within timeout seconds
    (scaled)."""
    try:
        wait_for_state(pid, lambda state: state in (None, "Z", "X"), timeout=timeout)
        return True
    except AssertionError:
        return False


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as listed:
            return [int(child) for child in listed.read().split()]
    except OSError:
        return []


def descendants(pid):
    """Every process below pid, nearest first."""
    found = []
    queue = [pid]
    while queue:
        below = children(queue.pop(0))
        found += below
        queue += below
    return found


def wait_for_process_below(pid, test, what, timeout=10.0):
    """The pid of the first process below pid for which test(pid) holds."""
    return poll(lambda: next((below for below in descendants(pid) if test(below)), None), what, timeout)


def bytes_written(pid):
    """All the process has handed to write(2) so far (Linux's /proc)."""
    with open("/proc/%d/io" % pid) as io:
        for line in io:
            if line.startswith("wchar:"):
                return int(line.split()[1])
    raise AssertionError("no wchar in /proc/PID/io")


def writes_made(pid):
    """The write(2) calls the process has made so far (Linux's /proc)."""
    with open("/proc/%d/io" % pid) as io:
        for line in io:
            if line.startswith("syscw:"):
                return int(line.split()[1])
    raise AssertionError("no syscw in /proc/PID/io")


def wake_ups(pid):
    """How many times the process has gone to sleep of its own accord so
    far (Linux's /proc: its voluntary context switches): each of its waits
    that did wait."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise AssertionError("no voluntary_ctxt_switches in /proc/PID/status")


def wait_until_still(measure, what, quiet=0.5, timeout=60.0, every=0.05):
    """Back once measure() has given the same value for quiet seconds."""
    seen = {"value": object(), "since": time.monotonic()}

    def still():
        now = measure()
        if now != seen["value"]:
            seen["value"], seen["since"] = now, time.monotonic()
            return False
        return time.monotonic() - seen["since"] > quiet

    poll(still, what, timeout, every=every)


def wait_until_writes_stand_still(pid, timeout=60.0):
    """Back once the process has written nothing for a while: its writes
    wait for a terminal that takes no more."""
    wait_until_still(lambda: bytes_written(pid), "the terminal to take no more output", timeout=timeout)


# The processes of a closed terminal are ended by id and start time: a
# number freed by one that ended may be taken by another's process.
def identity(pid):
    fields = stat_fields(pid)
    return (pid, fields[19]) if fields else None


def in_session_on(session, terminal):
    """The processes of a session whose controlling terminal is the
    terminal of that device number: they stay there when their parent has
    gone, where no walk down from the session's leader finds them."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        fields = stat_fields(int(name))
        if fields and int(fields[3]) == session and int(fields[4]) == terminal:
            found.append(int(name))
    return found


def end_processes(identities):
    """SIGKILL for each process that is still the one found."""
    for found in identities:
        if found and identity(found[0]) == found:
            try:
                os.kill(found[0], signal.SIGKILL)
            except ProcessLookupError:
                pass


def wait_gone(identities, timeout=5.0):
    """Back once each of the processes has ended (or is a zombie)."""
    def gone(found):
        return identity(found[0]) != found or process_state(found[0]) in ("Z", "X")

    poll(lambda: all(gone(found) for found in identities if found), "the processes to end", timeout)
