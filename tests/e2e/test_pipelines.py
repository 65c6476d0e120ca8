"""Ctrl-C with the program in a pipeline.

As a shell script runs it: the other end dies of the same Ctrl-C, first or
at once. The break is what ends the program, with 255, never the pipe: a
write into a pipe whose reader has died is not reported, the end of a pipe
of keys is no key. The POSIX build, and the Windows build under wine, as
the build's launcher starts it."""
import os
import shlex
import signal
import unittest

from harness.files import folder
from harness.launchers import LAUNCHER, LauncherTest
from harness.output import BANNER, BANNER_BYTES, CLEAR, NORMAL_ROW, STARSHIP_ROW
from harness.poll import poll
from harness.processes import bytes_written, children, process_gone, wait_for_process_below, wait_for_state
from harness.program import runs_the_program
from harness.wine import whole_caret_c

READERS = ["cat", "tee {dir}/copy", "sleep 100"]

# What differs under wine. Its program's process writes to wine's server
# too, and is not one the test can find and stop: the start is seen on the
# screen, through cat, the only reader tried, and the program is not held
# while Ctrl-C goes out. Where the "^C" lands is checked there alone, where
# the screen is wine's console's.
UNDER_WINE = LAUNCHER.under_wine


def cursor_after_a_row(lines):
    """Whether rows 2 and 3 show the "^C" where the break is acted on,
    after a row: at column 1 of row 3, or of row 2 over the starship row of
    the pass before; or show no "^C" at all."""
    starship, below = lines
    if starship.startswith("^C"):
        return STARSHIP_ROW.match("It" + starship[2:]) is not None and below == ""
    return STARSHIP_ROW.match(starship) is not None and below in ("", "^C")


def cases():
    """(reader, place, held) for the build's launcher. held: the program is
    stopped while Ctrl-C goes out and goes on only once the reader is
    gone, so that its write after the break surely fails."""
    if UNDER_WINE:
        return [("cat", place, False) for place in ("banner", "display")]
    return [(reader, place, held) for reader in READERS for place in ("banner", "display") for held in (False, True)]


class BreakInAPipeline(LauncherTest):
    def start_pipeline(self, pipeline, program_at):
        """bash running the pipeline under the runner, outliving the Ctrl-C
        itself, as a shell script would; the runner's report has bash's
        status, which is that of the program, the pipeline's command
        program_at."""
        return self.start(program=["bash", "-c", "trap : INT; %s; exit ${PIPESTATUS[%d]}" % (pipeline, program_at)])

    def test_ctrl_c_with_the_output_into_a_pipe_ends_255_and_reports_no_write_error(self):
        for reader, place, held in cases():
            with self.subTest(reader=reader.split()[0], place=place, held=held):
                directory = folder(self, "starship-pipe-")
                errors = os.path.join(directory, "errors")
                run = self.start_pipeline("%s 2> %s | %s" % (LAUNCHER.line(), shlex.quote(errors),
                                                           reader.format(dir=directory)), 0)
                if UNDER_WINE:
                    run.wait_for_banner_alone()
                    if place == "display":
                        run.terminal.send("x")
                        run.wait_for_display()
                else:
                    pid = wait_for_process_below(run.pid(), runs_the_program, "the program to start")
                    self.wait_written(pid, lambda written: written == len(BANNER_BYTES), "the banner")
                    if place == "display":
                        run.terminal.send("x")
                        # The first pass whole, and two more of a changed
                        # cell or more each.
                        self.wait_written(pid, lambda written: written >= len(BANNER_BYTES + CLEAR) + 75 + 2 * 10,
                                          "passes")
                if held:
                    readers = [child for child in children(run.pid()) if child != pid]
                    os.kill(pid, signal.SIGSTOP)
                    wait_for_state(pid, lambda state: state == "T", what="the program to stop")
                run.terminal.send("C-c")
                if held:
                    for other in readers:
                        self.assertTrue(process_gone(other, 10), "the reader outlived Ctrl-C")
                    os.kill(pid, signal.SIGCONT)
                result = run.result()
                with open(errors, "rb") as written:
                    self.assertEqual(written.read(), b"")
                self.assertEqual(result["status"], 255)
                self.assertLeftAsFound(result, run)
                if UNDER_WINE:
                    # Where wine's console leaves the terminal's own Ctrl-C on
                    # (wine 8), the reader dies of it and the "^C" cannot reach
                    # the screen; where it takes the Ctrl-C itself (wine 10),
                    # the reader lives and shows the "^C" at the cursor.
                    lines = whole_caret_c(run.terminal.screen())
                    if place == "banner":
                        self.assertEqual(lines[2:5], BANNER)
                        self.assertIn(lines[5], ("", "^C"))
                    else:
                        self.assertRegex(lines[0], NORMAL_ROW)
                        self.assertTrue(cursor_after_a_row(lines[1:3]), lines[:3])
                run.close()

    def wait_written(self, pid, test, what):
        poll(lambda: test(bytes_written(pid)), what, show=lambda: "%d bytes written" % bytes_written(pid))

    def test_ctrl_c_at_the_banner_with_the_keys_from_a_pipe_is_the_break_not_a_key(self):
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                # The writer of the keys dies of the Ctrl-C too, and the end
                # of its pipe may come before the break is noted.
                run = self.start_pipeline("sleep 60 | %s" % LAUNCHER.line(), 1)
                run.wait_for_banner()
                run.terminal.send("C-c")
                result = run.result()
                self.assertEqual(result["status"], 255)
                self.assertLeftAsFound(result, run)
                lines = run.terminal.screen()
                self.assertEqual(lines[:2], ["first line before the program", "second line before the program"])
                self.assertEqual(lines[2:5], BANNER, "the banner was wiped")
                # Nothing takes the terminal's modes for keys from a pipe under
                # wine: the terminal echoes the Ctrl-C itself, before the
                # program's "^C".
                self.assertRegex(lines[5], r"^(\^C)?\^C$" if UNDER_WINE else r"^\^C$")
                self.assertTrue(all(line == "" for line in lines[6:]), lines)
                run.close()


if __name__ == "__main__":
    unittest.main()
