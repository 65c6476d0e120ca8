"""The program run as a person runs it, from the banner to the end by a key.

The program run as a person runs it: the banner where the cursor was,
the clocks after the start key, the start key's bytes and nothing of the
next key's, a key typed ahead, and the end by any key, which stays
waiting for the shell, the terminal left as found. The POSIX build in
tmux and on a pseudo-terminal of its own, and the Windows build under
wine in tmux, as the build's launcher starts it."""
import os
import signal
import time
import unittest

from harness.ending import end_with_a_key
from harness.launchers import LAUNCHER, LauncherTest
from harness.output import BANNER, NORMAL_ROW, STARSHIP_ROW, both_rows, fields, split_passes
from harness.poll import stays
from harness.pty_run import PtyRun, PtyTest
from harness.screen import PassCount

# What differs under wine: its console draws the screen its own way, so
# the cursor is where the program left it only on POSIX; and the runs on
# a pseudo-terminal of the program's own, every byte seen, are the POSIX
# build's.
DIFFERENCES = {
    "posix": {"cursor": True, "pseudo_terminal": True},
    "wine": {"cursor": False, "pseudo_terminal": False},
}
DIFFERS = DIFFERENCES[LAUNCHER.name]


class ProgramRunInATerminal(LauncherTest):
    def wait_for_cursor(self, run, column, row):
        if DIFFERS["cursor"]:
            run.terminal.wait_for_cursor(column, row)

    def assertLeft(self, run, result, left):
        """What the end left for the shell, where the run sees it."""
        if run.left(result) is not None:
            self.assertEqual(run.left(result), left)

    def test_banner_lands_at_the_cursor_without_a_clear(self):
        run = self.start()
        lines = run.wait_for_banner_alone()
        self.assertTrue(all(line == "" for line in lines[5:]), lines)
        self.wait_for_cursor(run, 1, 6)
        self.assertTrue(stays(lambda: run.terminal.screen()[2:5] == BANNER, 0.3), "a clock before the start key")

    def test_start_key_clears_then_rows_one_and_two_show_the_clocks(self):
        run = self.start()
        run.wait_for_banner_alone()
        run.terminal.send("x")
        lines = run.wait_for_display()
        self.assertTrue(all(line == "" for line in lines[2:]), lines)
        self.wait_for_cursor(run, 1, 3)
        self.assertEqual(len(lines[0]), 33)
        self.assertEqual(len(lines[1]), 35)
        first = fields(NORMAL_ROW.match(lines[0]))
        later = run.terminal.wait_for(lambda l: NORMAL_ROW.match(l[0]) and l[0] != lines[0],
                                      what="the normal row to move")
        fields(NORMAL_ROW.match(later[0]))
        fields(STARSHIP_ROW.match(later[1]))
        self.assertNotEqual(first, fields(NORMAL_ROW.match(later[0])))

    def test_the_rows_stand_in_place_pass_after_pass(self):
        # Each pass sends only the cells that changed: read again and again
        # over a few seconds, the screen shows both rows alone every time,
        # never a digit off its place.
        run = self.start_display()
        seen = set()
        for _ in range(40):
            lines = run.terminal.screen()
            self.assertTrue(both_rows(lines) and not any(lines[2:]), "\n".join(lines[:4]))
            seen.add(lines[0])
            time.sleep(0.07)
        self.assertGreater(len(seen), 5, "the rows did not move")
        end_with_a_key(self, run)

    def test_a_key_ends_with_status_zero_and_stays_waiting_for_the_shell(self):
        run = self.start_display()
        end_with_a_key(self, run)
        self.wait_for_cursor(run, 1, 3)
        lines = run.terminal.screen()
        self.assertRegex(lines[0], NORMAL_ROW)
        self.assertRegex(lines[1], STARSHIP_ROW)
        self.assertEqual(lines[2], "")

    def test_ctrl_s_and_ctrl_q_are_keys_that_end_the_display(self):
        for key, byte in (("C-s", "\x13"), ("C-q", "\x11")):
            with self.subTest(key):
                end_with_a_key(self, self.start_display(), key, byte)

    def test_a_key_typed_ahead_of_the_start_key_ends_after_the_first_pass(self):
        run = self.start()
        run.wait_for_banner_alone()
        run.terminal.send("a", "b")
        result = run.result()
        self.assertEqual(result["status"], 0)
        self.assertLeft(run, result, "b")
        self.assertLeftAsFound(result, run)
        self.wait_for_cursor(run, 1, 3)
        lines = run.terminal.screen()
        self.assertRegex(lines[0], NORMAL_ROW)
        self.assertRegex(lines[1], STARSHIP_ROW)

    def test_a_cursor_key_to_start_ends_after_one_pass(self):
        # Its sequence's second part, left after the start key took the
        # first, ends the display, and nothing of it is left for the shell.
        run = self.start()
        run.wait_for_banner_alone()
        run.terminal.send("Up")
        result = run.result()
        self.assertEqual(result["status"], 0)
        self.assertLeft(run, result, "")
        self.assertLeftAsFound(result, run)
        lines = run.terminal.screen()
        self.assertRegex(lines[0], NORMAL_ROW)
        self.assertRegex(lines[1], STARSHIP_ROW)

    def test_a_lone_escape_is_one_key(self):
        run = self.start()
        run.wait_for_banner_alone()
        run.terminal.send("Escape")
        run.wait_for_display()
        self.assertTrue(stays(lambda: not run.ended(), 0.5), "the display ended after its first pass")
        end_with_a_key(self, run)


@unittest.skipUnless(DIFFERS["pseudo_terminal"], "the POSIX build's, on a pseudo-terminal of its own")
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
            ("alt cursor up", b"\x1b[1;3A", True, b""),
            ("alt e acute", b"\x1b\xc3\xa9", True, b""),
            ("alt escape", b"\x1b\x1b", True, b""),
            # Alt with a key as rxvt, urxvt and PuTTY send it: Esc, then the
            # key's own bytes, all one key.
            ("alt cursor up, rxvt", b"\x1b\x1b[A", True, b""),
            ("alt cursor up, rxvt, application mode", b"\x1b\x1bOA", True, b""),
            ("alt ctrl cursor up", b"\x1b\x1b[1;5A", True, b""),
            ("alt ctrl cursor up, rxvt", b"\x1b\x1bOa", True, b""),
            ("alt shift cursor up, rxvt", b"\x1b\x1b[a", True, b""),
            ("alt f1, rxvt and putty", b"\x1b\x1b[11~", True, b""),
            ("alt f1, putty vt100+", b"\x1b\x1bOP", True, b""),
            ("alt f1, putty linux", b"\x1b\x1b[[A", True, b""),
            ("alt f5, rxvt and putty", b"\x1b\x1b[15~", True, b""),
            ("alt f12, rxvt and putty", b"\x1b\x1b[24~", True, b""),
            ("alt ctrl f5, rxvt", b"\x1b\x1b[15^", True, b""),
            ("alt home, rxvt", b"\x1b\x1b[7~", True, b""),
            ("alt home, putty", b"\x1b\x1b[1~", True, b""),
            ("alt delete", b"\x1b\x1b[3~", True, b""),
            ("alt ctrl delete, rxvt", b"\x1b\x1b[3^", True, b""),
            ("alt cursor up, rxvt, then x", b"\x1b\x1b[Ax", True, b"x"),
            # The price: the byte after the second Esc is the key's, and
            # Alt is taken once.
            ("alt escape, then x", b"\x1b\x1bx", True, b""),
            ("three escapes", b"\x1b\x1b\x1b", True, b""),
            ("three escapes, then [A", b"\x1b\x1b\x1b[A", True, b"[A"),
            # A sequence broken or cut short is one key of all it read.
            ("broken sequence", b"\x1b[1\x01", True, b""),
            ("alt [, then escape", b"\x1b[\x1b", True, b""),
            ("alt o, then a digit", b"\x1bO5", True, b""),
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
                    passes = PassCount()
                    run.wait_for_output(lambda out: passes(out) >= 20 or run.process.poll() is not None,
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
            run.wait_for_passes(3, what="the display")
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
