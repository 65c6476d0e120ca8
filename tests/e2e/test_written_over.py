"""Rows another program writes over: gone within a moment.

The display sends only the cells that change, and the rows whole now and
then: whatever another program writes over them (a background job, a
message to the terminal) is written over in turn, within about a second,
and the display goes on in place."""
import unittest

from harness.ending import end_with_a_key
from harness.output import rows_alone
from harness.program_run import TerminalTest


class WrittenOver(TerminalTest):
    def test_what_another_program_writes_over_the_rows_is_gone(self):
        # Over the prefix and the labels, which no pass changes, and a row
        # erased. (Rows go over what is there and clear nothing past their
        # end: what lies beyond them stays, as it always has.)
        for garbage in (b"\x1b[1;1HXXXXXXXXXXXX", b"\x1b[2;25Hsomething", b"\x1b[1;1H\x1b[2K"):
            with self.subTest(garbage=garbage):
                run = self.start_display()
                with open(run.terminal.pane_tty(), "wb", buffering=0) as tty:
                    tty.write(garbage + b"\x1b[3;1H")
                run.terminal.wait_for(lambda lines: rows_alone(lines), timeout=5, what="the rows whole again")
                end_with_a_key(self, run)


if __name__ == "__main__":
    unittest.main()
