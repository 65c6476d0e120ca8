"""Keys whose bytes come apart, as over a slow link.

Keys whose bytes come a few milliseconds apart, as over a slow link: an
escape sequence is still one two-part key, and nothing of it is left for
the shell."""
import termios
import time
import unittest

from harness.output import split_passes
from harness.pty_run import PtyTest

# The pieces' gap, and the most the test's own writes may stretch it under
# load before the try is made again (the program waits 25 ms for the rest).
GAP = 0.005
MOST = 0.015


class SlowKeysOnAPseudoTerminal(PtyTest):
    def type_spaced(self, pieces, gap, most, **options):
        """A run at its banner, pieces typed gap seconds apart; tried again
        where the test's own writes stretched a gap past most (on a busy
        machine), and at the last try taken as it is."""
        for attempt in range(5):
            run = self.start(**options)
            stretched = False
            for index, piece in enumerate(pieces):
                if index > 0:
                    time.sleep(gap)
                    stretched = stretched or time.monotonic() - sent > most
                run.type(piece)
                sent = time.monotonic()
            if not stretched or attempt == 4:
                return run
            run.close()

    def ended_after_one_pass_with_nothing_left(self, run):
        self.assertEqual(run.wait(), 0)
        run.wait_until_read()
        # (What is left first: the rest of a key split in two stays unread,
        # and what of it came after the end is echoed after the passes.)
        self.assertEqual(run.left_input(), b"")
        self.assertEqual(len(split_passes(run.written())), 1)

    def test_an_escape_sequence_in_pieces_is_one_two_part_start_key(self):
        cases = [
            ("cursor up: escape, then [A", [b"\x1b", b"[A"]),
            ("cursor up: escape [, then A", [b"\x1b[", b"A"]),
            ("cursor up: escape, [ and A", [b"\x1b", b"[", b"A"]),
            ("f1: escape, then OP", [b"\x1b", b"OP"]),
            ("ctrl f5: escape [1, 5;5 and ~", [b"\x1b[1", b"5;5", b"~"]),
            ("alt x: escape, then x", [b"\x1b", b"x"]),
            ("alt cursor up, rxvt: escape escape, then [A", [b"\x1b\x1b", b"[A"]),
            ("alt cursor up, rxvt: escape, escape [ and A", [b"\x1b", b"\x1b[", b"A"]),
        ]
        for name, pieces in cases:
            with self.subTest(name):
                run = self.type_spaced(pieces, GAP, MOST)
                # Its second part ends the display after the first pass.
                self.ended_after_one_pass_with_nothing_left(run)
                self.assertEqual(run.modes_now(), run.modes_before)

    def test_on_a_line_of_300_baud_a_key_a_byte_time_apart_is_still_one_key(self):
        # At 300 baud a byte takes 33 ms on the line, longer than a burst
        # of a fast terminal's: the burst is three byte times long there
        # (100 ms), so that a key whose bytes come a little further apart
        # than a byte time is one key still. A burst of one byte time would
        # split a key whose bytes are 40 ms apart and leave its rest for the
        # shell.
        # (A gap stretched past two byte times, which a real line does not
        # make, is tried again.)
        byte_time = 10 / 300

        def at_300_baud():
            modes = termios.tcgetattr(0)
            modes[4] = modes[5] = termios.B300
            termios.tcsetattr(0, termios.TCSANOW, modes)

        cases = [
            ("cursor up, a byte time apart", b"\x1b[A", byte_time),
            ("cursor up, 40 ms apart", b"\x1b[A", 0.040),
            ("ctrl f5, 40 ms apart", b"\x1b[15;5~", 0.040),
        ]
        for name, key, gap in cases:
            with self.subTest(name):
                pieces = [key[i:i + 1] for i in range(len(key))]
                run = self.type_spaced(pieces, gap, 2 * byte_time, preexec=at_300_baud)
                self.ended_after_one_pass_with_nothing_left(run)
                # (The speed is in the control modes too.)
                modes = run.modes_now()
                self.assertEqual(modes[4:6], [termios.B300, termios.B300])
                self.assertEqual([modes[0], modes[1], modes[3], modes[6]],
                                 [run.modes_before[0], run.modes_before[1], run.modes_before[3],
                                  run.modes_before[6]])


if __name__ == "__main__":
    unittest.main()
