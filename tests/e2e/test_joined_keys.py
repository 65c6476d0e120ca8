"""A character of several code points as the start key.

Typed or pasted. On a terminal the start key takes only the bytes of its
first code point, since a byte read cannot be given back and the next
might be another key's: the rest of the character waits, ends the display
after its first pass as a key typed ahead does, and reaches the shell
whole. Under wine, whose console gives each code point a key record of its
own and lets the program look at them before it takes them, what joins the
character is read with it as one start key. The POSIX build on a
pseudo-terminal of its own, and the Windows build under wine in a tmux
terminal."""
import unittest

from harness.launchers import LAUNCHER
from harness.output import BANNER_BYTES, split_passes
from harness.pty_run import PtyRun
from harness.wine import WineRun, display_runs_on
from harness.screen import PassCount

JOINED = [
    ("heart with the emoji selector", "\u2764\ufe0f"),
    ("flag", "\U0001F1E9\U0001F1EA"),
    ("e with a combining acute", "e\u0301"),
    ("thumbs up with a skin tone", "\U0001F44D\U0001F3FD"),
    ("family joined by zero width joiners", "\U0001F468\u200d\U0001F469\u200d\U0001F467"),
    ("keycap one", "1\ufe0f\u20e3"),
    ("flag of Scotland, in tags", "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"),
]


class OnAPseudoTerminal:
    """The POSIX build's run: every byte it writes, and what it leaves
    waiting on the terminal, are seen."""

    def __init__(self, test):
        self.test = test
        self.run = PtyRun()
        test.addCleanup(self.run.close)
        self.run.wait_for_output(lambda out: out.endswith(BANNER_BYTES), what="the banner")

    def type(self, data):
        self.run.type(data)

    def runs_on(self):
        # Ended by a leftover code point, the display would stop after one pass.
        passes = PassCount()
        self.run.wait_for_output(lambda out: passes(out) >= 20 or self.run.process.poll() is not None,
                                 what="passes")
        return self.run.process.poll() is None

    def end(self):
        status = self.run.wait()
        self.run.wait_until_read()
        return status

    def passes(self):
        return len(split_passes(self.run.written()))

    def left(self):
        return self.run.left_input()

    def assert_modes_given_back(self):
        self.test.assertEqual(self.run.modes_now(), self.run.modes_before)

    def close(self):
        self.run.close()


class UnderWine:
    """The Windows build's run under wine's console, which reads the
    keyboard itself and draws the screen its own way: the passes and what
    is left waiting are not seen."""

    def __init__(self, test):
        self.test = test
        self.run = WineRun()
        test.addCleanup(self.run.close)
        self.run.wait_for_banner_alone()

    def type(self, data):
        self.run.terminal.send_bytes(data)

    def runs_on(self):
        self.run.wait_for_display()
        return display_runs_on(self.run)

    def end(self):
        self.result = self.run.result()
        return self.result["status"]

    def passes(self):
        return None

    def left(self):
        return None

    def assert_modes_given_back(self):
        self.test.assertEqual(*self.run.modes_given_back(self.result))

    def close(self):
        self.run.close()


# What differs under wine: the run as above; the characters tried (the
# first five, and one before a key); and a joined character is one key.
DIFFERENCES = {
    "posix": {"run": OnAPseudoTerminal, "joined": JOINED, "before_a_key": JOINED[:3], "one_key": False},
    "wine": {"run": UnderWine, "joined": JOINED[:5], "before_a_key": JOINED[2:3], "one_key": True},
}
DIFFERS = DIFFERENCES[LAUNCHER.name]


class JoinedStartKeys(unittest.TestCase):
    def test_a_joined_character_as_the_start_key_and_a_key_typed_after_it(self):
        # (the character, then what is typed after it in the same burst)
        cases = [(name, character, "") for name, character in DIFFERS["joined"]]
        cases += [(name + ", then b", character, "b") for name, character in DIFFERS["before_a_key"]]
        for name, character, after in cases:
            with self.subTest(name):
                run = DIFFERS["run"](self)
                run.type((character + after).encode())
                if DIFFERS["one_key"] and not after:
                    self.assertTrue(run.runs_on(), "the rest of the character ended the display")
                    run.type(b"q")
                    self.assertEqual(run.end(), 0)
                else:
                    # Ended after its first pass by what came after the start
                    # key, which stays for the shell, whole.
                    self.assertEqual(run.end(), 0)
                    if run.passes() is not None:
                        self.assertEqual(run.passes(), 1)
                        self.assertEqual(run.left(), (after if DIFFERS["one_key"] else character[1:] + after).encode())
                run.assert_modes_given_back()
                run.close()


if __name__ == "__main__":
    unittest.main()
