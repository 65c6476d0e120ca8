"""Standard input, output or error closed, as a script or a service may
leave them: nothing the program opens takes their place.

With standard input closed the program does what </dev/null does (the
banner, one pass, status 0); with standard output closed it fails as for
any output that cannot be written (status 1, the one message); with
standard error closed nothing else changes."""
import os
import unittest

from harness.ending import end_with_a_key
from harness.output import banner_bytes, display_passes, split_passes
from harness.pty_run import PtyRun, PtyTest


class ClosedDescriptors(PtyTest):
    def run_with_closed(self, fd):
        run = PtyRun(preexec=lambda: os.close(fd))
        self.addCleanup(run.close)
        return run

    def test_each_standard_descriptor_closed(self):
        for name, fd in (("standard input", 0), ("standard output", 1), ("standard error", 2)):
            with self.subTest(name):
                run = self.run_with_closed(fd)
                if fd == 0:
                    # As with </dev/null: the end of input is both keys.
                    self.assertEqual(run.wait(), 0)
                    run.wait_until_read()
                    # (At the end what the terminal still holds unread is
                    # thrown away, the banner too where it was not yet read,
                    # and the last pass drawn whole after it.)
                    written = run.written()
                    banner = banner_bytes()
                    display = written[len(banner):] if written.startswith(banner) else written
                    self.assertEqual(len(display_passes(display)), 1)
                    self.assertEqual(run.modes_now(), run.modes_before)
                elif fd == 1:
                    self.assertEqual(run.wait(), 1)
                    run.wait_until_read()
                    self.assertEqual(run.written(), b"starship-clock: cannot write to the terminal: Bad file descriptor\r\n")
                    self.assertEqual(run.modes_now(), run.modes_before)
                else:
                    run.wait_for_output(lambda out: out.endswith(b"Tester\r\n"), what="the banner")
                    run.type(b"x")
                    run.wait_for_passes(3)
                    end_with_a_key(self, run, b"q")
                    run.wait_until_read()
                    self.assertGreater(len(split_passes(run.written())), 2)
                run.close()


if __name__ == "__main__":
    unittest.main()
