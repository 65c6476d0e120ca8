"""The one wait for a condition: polled until a deadline that
STARSHIP_TIME_FACTOR stretches, with one shape of failure message."""
import os
import time

# How much longer the timed steps may take: above 1 where the program runs
# slower, under an emulator (set from tests/CMakeLists.txt).
TIME_FACTOR = float(os.environ.get("STARSHIP_TIME_FACTOR", "1"))


def scaled(seconds):
    """A bound in seconds as this build's tests get it."""
    return seconds * TIME_FACTOR


def poll(test, what, timeout=10.0, show=None, every=0.02, ignoring=()):
    """Calls test() until it gives something true, and returns that. After
    timeout seconds (scaled) fails with what was waited for, and what
    show() gives, if given (the screen, the output so far). Exceptions of
    the types in ignoring count as not yet."""
    bound = scaled(timeout)
    deadline = time.monotonic() + bound
    while True:
        try:
            found = test()
            if found:
                return found
        except ignoring:
            pass
        if time.monotonic() > deadline:
            try:
                detail = show() if show else ""
            except Exception as error:  # what is shown must not hide the time-out
                detail = "(nothing to show: %s)" % error
            raise AssertionError("timed out after %.1f s waiting for %s%s" % (bound, what,
                                                                          ":\n%s" % detail if detail else ""))
        time.sleep(every)


def stays(test, seconds, every=0.05):
    """Whether test() holds on every look for the seconds given (scaled):
    for what must not happen, which no condition can show has not."""
    deadline = time.monotonic() + scaled(seconds)
    while time.monotonic() < deadline:
        if not test():
            return False
        time.sleep(every)
    return bool(test())
