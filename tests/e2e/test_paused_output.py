"""Ctrl-C while the output that holds the rows is paused: once it takes
bytes again, the rows show whole and "^C" stands at the cursor, at column 1
of the row after the last one shown, never inside a row.

The program's own terminal whose reader stops taking the rows (as GNU
screen's flow control does); the keys from the program's own terminal and
the rows to an output of their own that stops taking them: a second
terminal paused with Ctrl-S, a FIFO whose reader stopped. The output goes
on a moment after the Ctrl-C, while the program waits to write its "^C"."""
import os
import re
import threading
import time
import unittest

from harness.files import folder
from harness.output import NORMAL_ROW, STARSHIP_ROW, fields
from harness.poll import poll
from harness.processes import process_gone, wait_until_writes_stand_still
from harness.pty_run import PtyRun, PtyTest
from harness.screen import replay

CARET_C_ROW_2 = re.compile(r"^\^C is now (\d\d):(\d\d):(\d\d)\.(\d\d) starship time$")


class Reader:
    """Reads an output in a thread of its own, and keeps what it read; told
    to, stops reading, and goes on again."""

    def __init__(self, test, read):
        self.read = read
        self.output = bytearray()
        self.going = threading.Event()
        self.going.set()
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()
        test.addCleanup(self.going.set)

    def run(self):
        while True:
            self.going.wait()
            try:
                chunk = self.read()
            except OSError:
                break
            if not chunk:
                break
            self.output += chunk
        self.done.set()


def shown_with_caret_c(output):
    """Whether the screen shows both rows whole and "^C" at column 1 of the
    row after the last row shown, with the cursor below it."""
    screen = replay(bytes(output), strict=False)
    lines = screen.lines()
    normal = NORMAL_ROW.match(lines[0])
    if not normal:
        return False
    fields(normal)
    between = CARET_C_ROW_2.match(lines[1])
    if between:
        fields(between)
        return lines[2] == "" and (screen.column, screen.row) == (1, 3)
    starship = STARSHIP_ROW.match(lines[1])
    return bool(starship) and fields(starship) and lines[2] == "^C" and (screen.column, screen.row) == (1, 4)


class PausedOutput(PtyTest):
    def ctrl_c_while_paused(self, run, reader, go_on):
        reader.going.clear()
        wait_until_writes_stand_still(run.process.pid)
        run.type(b"\x03")
        time.sleep(0.2)
        go_on()
        self.assertTrue(process_gone(run.process.pid, 5), "Ctrl-C did not end it")
        self.assertEqual(run.wait(), 255)
        self.assertEqual(run.modes_now(), run.modes_before)

    def test_on_its_own_terminal_whose_reader_stopped(self):
        # As GNU screen's flow control has it: the terminal's reader takes
        # nothing more, the terminal fills up, and the Ctrl-C typed there
        # has the system throw away what it holds, cut anywhere in a row.
        run = self.start_display()
        run.stall_reader()
        run.type(b"\x03")
        time.sleep(0.2)
        run.go_on_reading()
        self.assertTrue(process_gone(run.process.pid, 5), "Ctrl-C did not end it")
        self.assertEqual(run.wait(), 255)
        run.wait_until_read()
        self.assertTrue(shown_with_caret_c(run.written()), "\n".join(replay(run.written(), strict=False).lines()[:4]))
        self.assertEqual(run.modes_now(), run.modes_before)

    def test_on_a_second_terminal_paused_with_ctrl_s(self):
        screen_master, screen = os.openpty()
        self.addCleanup(os.close, screen_master)
        try:
            run = PtyRun(stdout=screen)
        finally:
            os.close(screen)
        self.addCleanup(run.close)
        reader = Reader(self, lambda: os.read(screen_master, 4096))
        poll(lambda: reader.output.endswith(b"Tester\r\n"), "the banner on the other terminal")
        run.type(b"x")
        poll(lambda: len(reader.output) > 2000, "passes on the other terminal")
        # Ctrl-S there, whose flow control is on: it takes no more output.
        os.write(screen_master, b"\x13")

        def ctrl_q():
            os.write(screen_master, b"\x11")
            reader.going.set()

        self.ctrl_c_while_paused(run, reader, ctrl_q)
        poll(lambda: shown_with_caret_c(reader.output), "the rows whole and ^C below them", timeout=10,
             show=lambda: "\n".join(replay(bytes(reader.output), strict=False).lines()[:4]))

    def test_into_a_fifo_whose_reader_stopped(self):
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
        reader = Reader(self, lambda: os.read(opened[0], 4096))
        poll(lambda: reader.output.endswith(b"Tester\r\n"), "the banner in the FIFO")
        run.type(b"x")
        poll(lambda: len(reader.output) > 2000, "passes in the FIFO")
        self.ctrl_c_while_paused(run, reader, reader.going.set)
        # The FIFO ends with the program: everything it wrote is read.
        self.assertTrue(reader.done.wait(10), "the FIFO did not end")
        self.assertTrue(shown_with_caret_c(reader.output), "\n".join(replay(bytes(reader.output),
                                                                            strict=False).lines()[:4]))


if __name__ == "__main__":
    unittest.main()
