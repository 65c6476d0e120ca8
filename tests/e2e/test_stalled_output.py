"""An output that takes the rows slowly or not at all.

A pseudo-terminal that no one reads, a second one paused with Ctrl-S, a
FIFO whose reader stopped. The rows still arrive whole once it takes
them, signals are heard meanwhile (a continue, or Ctrl-Z and fg, goes on
with the display), and a key and Ctrl-C end the display all the same, at
once, the terminal left as found."""
import os
import re
import signal
import termios
import threading
import unittest

from harness.ending import end_with_a_key
from harness.files import folder
from harness.output import CLEAR, banner_bytes, pass_pattern, split_passes
from harness.poll import poll
from harness.processes import process_gone, process_state, wait_for_state, wait_until_writes_stand_still
from harness.pty_run import PtyRun, PtyTest
from harness.screen import PassCount, passes_in

# However long the output would take: ended within this, or never.
ENDS_WITHIN = 5.0


def with_noflsh(run):
    """The terminal's modes with noflsh: a break typed there throws nothing
    away."""
    modes = termios.tcgetattr(run.slave)
    modes[3] |= termios.NOFLSH
    termios.tcsetattr(run.slave, termios.TCSANOW, modes)


def modes_but_noflsh(run):
    """The terminal's modes now, but for the noflsh the test set."""
    modes = run.modes_now()
    modes[3] &= ~termios.NOFLSH
    return modes


class Drain:
    """Reads whatever an output gives, in a thread of its own, until told to
    stop reading; keeps the bytes."""

    def __init__(self, test, read):
        self.read = read
        self.output = bytearray()
        self.count = 0
        self.going = threading.Event()
        self.going.set()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()
        test.addCleanup(self.going.set)

    def run(self):
        while True:
            self.going.wait()
            try:
                chunk = self.read()
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk
            self.count += len(chunk)

    def passes(self, count):
        passes = PassCount()
        poll(lambda: passes(bytes(self.output)) >= count, "%d passes read" % count)


class OnAStalledTerminal(PtyTest):
    def test_a_key_ends_the_display_and_the_last_pass_is_drawn_anew(self):
        # The terminal takes nothing more, and a key is typed: the display
        # ends at once. What the terminal held is stale and thrown away,
        # and once it takes more it shows a cleared screen and the last pass
        # whole. Under noflsh nothing is thrown away.
        for noflsh in (False, True):
            with self.subTest(noflsh=noflsh):
                run = self.start_display()
                if noflsh:
                    with_noflsh(run)
                run.stall_reader()
                run.type(b"q")
                self.assertTrue(process_gone(run.process.pid, ENDS_WITHIN), "the display went on")
                self.assertEqual(run.wait(), 0)
                run.go_on_reading()
                run.wait_until_read()
                if not noflsh:
                    self.assertRegex(run.written(), rb"(?s)" + re.escape(CLEAR) + pass_pattern(b"\r\n").pattern + rb"\Z")
                self.assertEqual(run.left_input(), b"q")
                self.assertEqual(modes_but_noflsh(run), run.modes_before)
                run.close()

    def test_ctrl_c_ends_it_with_255_whatever_the_terminal_takes(self):
        # Typed at the terminal, Ctrl-C has the rows thrown away by the
        # kernel; sent with kill, by the program, so that "^C" goes. Under
        # noflsh nothing is thrown away, and the "^C" goes only if the
        # terminal takes it within a moment.
        for how, noflsh, shown in (("typed", False, True), ("sent", False, True), ("typed", True, None)):
            with self.subTest(how=how, noflsh=noflsh):
                run = self.start_display()
                if noflsh:
                    with_noflsh(run)
                run.stall_reader()
                if how == "typed":
                    run.type(b"\x03")
                else:
                    os.kill(run.process.pid, signal.SIGINT)
                self.assertTrue(process_gone(run.process.pid, ENDS_WITHIN), "Ctrl-C did not end it")
                self.assertEqual(run.wait(), 255)
                run.go_on_reading()
                run.wait_until_read()
                if shown is not None:
                    self.assertEqual(run.written().endswith(b"^C\r\n"), shown, run.written()[-80:])
                self.assertEqual(run.left_input(), b"")
                self.assertEqual(modes_but_noflsh(run), run.modes_before)
                run.close()

    def test_rows_arrive_whole_through_a_non_blocking_terminal_that_fills_up(self):
        # Each time the reader stalls the terminal fills up, and the row
        # being written goes only partly: the rest must follow it.
        run = self.start_display(nonblocking=True)
        for _ in range(3):
            run.stall_reader()
            run.go_on_reading()
            run.wait_for_passes(5, what="passes after the stall")
        end_with_a_key(self, run, b"q")
        run.wait_until_read()
        self.assertGreater(len(split_passes(run.written())), 10)

    def test_signals_are_heard_while_the_terminal_takes_no_output(self):
        for nonblocking in (False, True):
            with self.subTest(nonblocking=nonblocking):
                run = self.start_display(nonblocking=nonblocking)
                run.stall_reader()
                os.kill(run.process.pid, signal.SIGTERM)
                self.assertEqual(run.wait(2), -signal.SIGTERM)
                self.assertEqual(run.modes_now(), run.modes_before)

    def test_a_continue_while_the_terminal_takes_no_output_is_no_failure(self):
        # A continue cuts the wait for room short: acted on, the rest of the
        # row still follows, and the display goes on, drawn anew, once the
        # terminal takes more.
        for nonblocking in (False, True):
            with self.subTest(nonblocking=nonblocking):
                run = self.start_display(nonblocking=nonblocking)
                run.stall_reader()
                os.kill(run.process.pid, signal.SIGCONT)
                self.drawn_anew_after_the_stall(run, run.process.pid)
                end_with_a_key(self, run, b"q")
                run.wait_until_read()
                split_passes(run.written(), cleared=True)
                run.close()

    def test_ctrl_z_and_fg_while_the_terminal_takes_no_output_go_on_with_the_display(self):
        # As a job of dash's on the terminal, which Ctrl-Z stops. Under
        # noflsh, so that Ctrl-Z throws away nothing and the terminal still
        # takes nothing when the stop is noted. The shell's notice of the
        # stop waits, as the rows do, until the terminal takes more.
        run = self.start_shell()
        with_noflsh(run)
        run.modes_before = run.modes_now()
        pid = self.start_job(run)
        run.type(b"x")
        run.wait_for_passes(2)
        run.pause_reading()
        wait_until_writes_stand_still(pid)
        run.type(b"\x1a")
        wait_for_state(pid, lambda state: state == "T", what="the program to stop", timeout=5)
        run.go_on_reading()
        run.wait_for_output(lambda out: out.endswith(b"$ ") and b"Stopped" in out, what="the notice and the prompt")
        run.type(b"fg\n")
        self.drawn_anew_after_the_stall(run, pid)
        # Enter, which dash then takes as an empty line.
        run.type(b"\r")
        self.assertTrue(process_gone(pid, ENDS_WITHIN), "the display went on")
        self.assertEqual(self.job_status(run), 0)
        self.assertEqual(run.modes_now(), run.modes_before)

    def drawn_anew_after_the_stall(self, run, pid):
        """Back once the run, reading again, shows the display drawn anew
        and a few passes after it, the program (pid) still running."""
        clears = run.written().count(CLEAR)

        def drawn_anew(out):
            if process_state(pid) in (None, "Z"):
                raise AssertionError("the program ended after the continue: %r" % out[-300:])
            return out.count(CLEAR) > clears and passes_in(out.rsplit(CLEAR, 1)[1]) > 5

        run.go_on_reading()
        run.wait_for_output(drawn_anew, what="the display drawn anew after the continue")


class RowsElsewhere(PtyTest):
    """The keys from the program's terminal, the rows to an output of their
    own that stops taking them."""

    def ctrl_c_ends_it(self, run):
        run.type(b"\x03")
        self.assertTrue(process_gone(run.process.pid, ENDS_WITHIN), "Ctrl-C did not end it")
        self.assertEqual(run.wait(), 255)
        self.assertEqual(run.left_input(), b"")
        self.assertEqual(run.modes_now(), run.modes_before)

    def test_ctrl_c_ends_it_with_the_rows_into_a_fifo_whose_reader_stopped(self):
        fifo = os.path.join(folder(self, "starship-fifo-"), "rows")
        os.mkfifo(fifo)
        # (Opened for reading first, in a thread: the FIFO's open waits for
        # both ends.)
        opened = []
        opening = threading.Thread(target=lambda: opened.append(os.open(fifo, os.O_RDONLY)))
        opening.start()
        rows = os.open(fifo, os.O_WRONLY)
        opening.join()
        self.addCleanup(os.close, opened[0])
        try:
            run = PtyRun(stdout=rows)
        finally:
            os.close(rows)
        self.addCleanup(run.close)
        drain = Drain(self, lambda: os.read(opened[0], 4096))
        run.type(b"x")
        drain.passes(10)
        drain.going.clear()
        wait_until_writes_stand_still(run.process.pid)
        self.ctrl_c_ends_it(run)

    def test_ctrl_c_ends_it_with_the_rows_on_a_terminal_paused_with_ctrl_s(self):
        screen_master, screen = os.openpty()
        self.addCleanup(os.close, screen_master)
        try:
            run = PtyRun(stdout=screen)
        finally:
            os.close(screen)
        self.addCleanup(run.close)
        drain = Drain(self, lambda: os.read(screen_master, 4096))
        poll(lambda: drain.count >= len(banner_bytes(b"\r\n")), "the banner on the other terminal")
        run.type(b"x")
        drain.passes(10)
        # Ctrl-S there, whose flow control is on: it takes no more output.
        os.write(screen_master, b"\x13")
        wait_until_writes_stand_still(run.process.pid)
        self.ctrl_c_ends_it(run)


if __name__ == "__main__":
    unittest.main()
