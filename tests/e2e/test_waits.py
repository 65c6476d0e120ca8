"""Waits that fail: the display goes on, and a key and Ctrl-C still end it.

A sandbox that refuses the sleep, or every timed wait, and a preloaded
library that turns the sleep's deadline into nonsense."""
import glob
import os
import time
import unittest

from harness.ending import end_with_a_key
from harness.output import NORMAL_ROW
from harness.processes import process_state, writes_made
from harness.program import PROGRAM
from harness.program_run import TerminalTest

SECCOMP_ERRNO = os.environ.get("STARSHIP_SECCOMP_ERRNO")
FAKETIME = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1") + glob.glob("/usr/lib/faketime/libfaketime.so.1"))


def sandboxed(calls):
    return [SECCOMP_ERRNO, calls, PROGRAM]


def under_faketime():
    # The sanitizer build's runtime would ask to be preloaded first.
    asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
    return ["env", "LD_PRELOAD=" + FAKETIME[0], "FAKETIME=-1h", "FAKETIME_DONT_FAKE_MONOTONIC=1",
            "ASAN_OPTIONS=" + asan, PROGRAM]


# (name, the command, whether a timed wait is still there to keep the pace)
CASES = [
    ("sleep refused", lambda: sandboxed("clock_nanosleep,nanosleep"), True),
    ("every wait refused", lambda: sandboxed("clock_nanosleep,nanosleep,ppoll:masked,pselect6:masked"), False),
    ("libfaketime an hour back", under_faketime, True),
]


def passes_a_second(pid):
    """Passes a second over a second, from the writes the process makes:
    one a pass, or two where both rows change."""
    start, before = time.monotonic(), writes_made(pid)
    time.sleep(1)
    return (writes_made(pid) - before) / (time.monotonic() - start)


def asleep_share(pid, samples=100):
    """The share of looks at the process that find it asleep."""
    asleep = 0
    for _ in range(samples):
        asleep += process_state(pid) == "S"
        time.sleep(0.01)
    return asleep / samples


class FailingWaits(TerminalTest):
    def cases(self):
        for name, command, paced in CASES:
            if name.startswith("libfaketime") and not FAKETIME:
                self.skipTest("libfaketime is not installed (scripts/install-deps installs it)")
            if not name.startswith("libfaketime") and not SECCOMP_ERRNO:
                self.skipTest("no seccomp wrapper: the build has no linux/seccomp.h")
            yield name, command(), paced

    def test_the_clock_goes_on_and_a_key_ends_it(self):
        for name, program, paced in self.cases():
            with self.subTest(name):
                run = self.start_display(program=program)
                first = run.wait_for_display()[0]
                moved = run.terminal.wait_for(lambda lines: NORMAL_ROW.match(lines[0]) and lines[0] != first,
                                              what="the clock to go on")
                run.terminal.wait_for(lambda lines: NORMAL_ROW.match(lines[0]) and lines[0] != moved[0],
                                      what="the clock to go on again")
                # Paced by its waits, or by looking at the clock where no
                # wait can be made, it makes about 140 passes a second;
                # with the rest of a pass's wait not waited, tens of
                # thousands.
                self.assertLess(passes_a_second(run.pid()), 1000, "the display is not paced")
                if paced:
                    # A display that spins is never found asleep.
                    self.assertGreater(asleep_share(run.pid()), 0.1)
                end_with_a_key(self, run)

    def test_ctrl_c_ends_it_at_the_banner_and_during_the_display(self):
        for name, program, _ in self.cases():
            for place in ("banner", "display"):
                with self.subTest(name, place=place):
                    run = self.start(program=program)
                    run.wait_for_banner()
                    if place == "display":
                        run.terminal.send("x")
                        run.wait_for_display()
                    run.terminal.send("C-c")
                    result = run.result()
                    self.assertEqual(result["status"], 255)
                    self.assertTrue(any(line.startswith("^C") for line in run.terminal.screen()))
                    self.assertLeftAsFound(result)


if __name__ == "__main__":
    unittest.main()
