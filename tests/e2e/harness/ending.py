"""The end of a run by a key, checked the one way for every kind of run
(the runner's in a tmux terminal, one on a pseudo-terminal, a shell's
job): the key pressed during the display ends it with status 0, the key
stays waiting for the shell, and the terminal's modes are those found.
Each kind of run presses the key itself (end_by_key) and tells what it
saw as an Ended."""
import collections

# status: the program's exit status; left: what the key left waiting for
# the shell, None where the run cannot see it; found, after: the
# terminal's modes as the program found them and once it had ended.
Ended = collections.namedtuple("Ended", "status left found after")


def end_with_a_key(test, run, key="q", left=None, modes=None):
    """key, pressed during the display, ends it as a key does: status 0,
    left (the key itself unless given) waiting for the shell, the modes
    found given back, or modes(found) where the test changed them itself.
    Returns what the run saw, for a test's own checks after it."""
    ended = run.end_by_key(key)
    test.assertEqual(ended.status, 0, "not ended by the key with status 0")
    if ended.left is not None:
        test.assertEqual(ended.left, key if left is None else left, "not the key left waiting for the shell")
    test.assertEqual(ended.after, modes(ended.found) if modes else ended.found, "not the modes to give back")
    return ended
