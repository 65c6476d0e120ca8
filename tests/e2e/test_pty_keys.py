"""Keys as a terminal sends them, on a pseudo-terminal of the program's own:
the start key and keys typed ahead."""
import os
import signal
import unittest

from harness.ending import end_with_a_key
from harness.output import split_passes
from harness.pty_run import PtyRun, PtyTest


class KeysOnAPseudoTerminal(PtyTest):
    def test_start_keys_as_terminals_send_them(self):
        # The start key takes its own bytes and nothing of the next key's:
        # (bytes typed in one burst, whether the terminal says its keyboard
        # sends UTF-8, what stays for the shell once the display has ended
        # after its first pass; None: the display goes on until q).
        cases = [
            ("letter", b"x", True, None),
            ("lone escape", b"\x1b", True, None),
            ("e acute", "é".encode(), True, None),
            ("emoji", "😀".encode(), True, None),
            ("cursor up", b"\x1b[A", True, b""),
            ("cursor up, application mode", b"\x1bOA", True, b""),
            ("f1", b"\x1bOP", True, b""),
            ("ctrl f5", b"\x1b[15;5~", True, b""),
            ("alt x", b"\x1bx", True, b""),
            ("alt cursor up", b"\x1b\x1b[A", True, b""),
            ("alt e acute", b"\x1b\xc3\xa9", True, b""),
            ("alt escape", b"\x1b\x1b", True, b""),
            ("broken sequence", b"\x1b[1\x01", True, b""),
            ("typed ahead", b"ab", True, b"b"),
            ("a line pasted", b"hello world", True, b"ello world"),
            ("a, then cursor up", b"a\x1b[A", True, b"\x1b[A"),
            ("a, then e acute", "aé".encode(), True, "é".encode()),
            ("e acute, then x", "éx".encode(), True, b"x"),
            # A terminal that is not in UTF-8 (stty -iutf8, a Latin-1 locale).
            ("latin-1 e acute", b"\xe9", False, None),
            ("latin-1 e acute, then x", b"\xe9x", False, b"x"),
            ("utf-8 e acute on a latin-1 terminal", "é".encode(), False, b"\xa9"),
        ]
        for name, key, utf8, left in cases:
            with self.subTest(name):
                run = self.start(utf8=utf8)
                run.type(key)
                if left is None:
                    # A start key that also ended the display would stop it after one pass.
                    run.wait_for_output(lambda out: out.count(b"starship time") >= 20 or run.process.poll() is not None,
                                        what="passes")
                    self.assertIsNone(run.process.poll(), "the start key also ended the display")
                    end_with_a_key(self, run, b"q")
                    run.wait_until_read()
                    self.assertGreater(len(split_passes(run.written())), 3)
                else:
                    self.assertEqual(run.wait(), 0)
                    run.wait_until_read()
                    self.assertEqual(len(split_passes(run.written())), 1)
                    self.assertEqual(run.left_input(), left)
                    self.assertEqual(run.modes_now(), run.modes_before)

    def test_keys_waiting_when_the_modes_are_taken_are_kept(self):
        with self.subTest("start key typed before the program starts"):
            run = PtyRun(typed_ahead=b"x")
            self.addCleanup(run.close)
            run.wait_for_output(lambda out: out.count(b"starship time") >= 3, what="the display")
            end_with_a_key(self, run, b"q")
        # Taken again when continued; three times, as the key test could
        # come first by luck.
        for attempt in range(3):
            with self.subTest("key typed while stopped", attempt=attempt):
                run = self.start_display()
                run.stop()
                run.type(b"q")
                os.kill(run.process.pid, signal.SIGCONT)
                self.assertEqual(run.wait(), 0)
                self.assertEqual(run.left_input(), b"q")
                self.assertEqual(run.modes_now(), run.modes_before)


if __name__ == "__main__":
    unittest.main()
