"""The break key, Ctrl-C, wherever it is pressed.

At the start key or during the display, and however the keys come, it
writes "^C" where it is acted on, after the next row shown, throws away
the keys waiting and ends with 255, the terminal left as found. The POSIX
build, and the Windows build under wine, as the build's launcher starts it
(Ctrl-Break, which only the Windows console has, is in
windows/test_control_events)."""
import os
import signal
import unittest

from harness.launchers import LAUNCHER, LauncherTest
from harness.output import BANNER, NORMAL_ROW, STARSHIP_ROW
from harness.processes import wait_until_writes_stand_still
from harness.pty_run import PtyTest
from harness.wine import KEY_A, WineTest, console_host, whole_caret_c
from harness.screen import at_rest

# What differs under wine. Its console draws the screen its own way:
# only on POSIX does the pane show exactly what the program wrote, the
# cursor where it left it, and only under wine may the "^C" be broken in
# two by the console's own line end (whole_caret_c). The runs on a
# pseudo-terminal of the program's own are the POSIX build's; the console
# driver, which makes the screen take nothing from inside the console, is
# wine's.
DIFFERENCES = {
    "posix": {"screen_as_written": True, "pseudo_terminal": True, "console_driver": False,
              "rows": lambda lines: lines},
    "wine": {"screen_as_written": False, "pseudo_terminal": False, "console_driver": True,
             "rows": whole_caret_c},
}
DIFFERS = DIFFERENCES[LAUNCHER.name]


class BreakKeyInATerminal(LauncherTest):
    def test_ctrl_c_at_the_start_key_writes_caret_c_and_ends_255(self):
        run = self.start()
        run.wait_for_banner_alone()
        run.terminal.send("C-c")
        result = run.result()
        self.assertEqual(result["status"], 255)
        if run.left(result) is not None:
            self.assertEqual(run.left(result), "")
        self.assertLeftAsFound(result, run)
        if DIFFERS["screen_as_written"]:
            run.terminal.wait_for_cursor(1, 7)
        self.assertEqual(run.terminal.screen()[2:6], BANNER + ["^C"])

    def test_ctrl_c_during_the_display_writes_caret_c_at_the_next_line_end_and_ends_255(self):
        run = self.start_display()
        run.terminal.send("C-c")
        result = run.result()
        self.assertEqual(result["status"], 255)
        self.assertLeftAsFound(result, run)
        # The press is acted on after the next row shown: almost always the
        # normal row, so "^C" lands over the start of row 2, unless it came
        # between the two rows.
        rows = DIFFERS["rows"]
        lines = rows(run.terminal.wait_for(lambda lines: "^C" in (rows(lines)[1][:2], rows(lines)[2]), what="the ^C"))
        self.assertRegex(lines[0], NORMAL_ROW)
        if not DIFFERS["screen_as_written"]:
            return
        if lines[2] == "^C":
            self.assertRegex(lines[1], STARSHIP_ROW)
            run.terminal.wait_for_cursor(1, 4)
        else:
            self.assertRegex(lines[1], r"^\^C is now \d\d:\d\d:\d\d\.\d\d starship time$")
            self.assertEqual(lines[2], "")
            run.terminal.wait_for_cursor(1, 3)


@unittest.skipUnless(DIFFERS["pseudo_terminal"], "the POSIX build's, on a pseudo-terminal of its own")
class BreakKeyOnAPseudoTerminal(PtyTest):
    def test_the_break_discards_the_keys_waiting(self):
        # Typed, Ctrl-C has the terminal flush the input itself; sent with
        # kill, only the program's own flush leaves nothing for the shell.
        for how, typed, sent in (("typed", b"abc\x03", None), ("sent with kill", b"abc", signal.SIGINT)):
            with self.subTest(how):
                run = self.start_display()
                run.stop()
                run.type(typed)
                if sent:
                    os.kill(run.process.pid, sent)
                os.kill(run.process.pid, signal.SIGCONT)
                self.assertEqual(run.wait(), 255)
                run.wait_until_read()
                self.assertTrue(run.written().endswith(b"^C\r\n"))
                self.assertEqual(run.left_input(), b"")
                self.assertEqual(run.modes_now(), run.modes_before)

    def test_the_break_is_acted_on_after_the_next_row_is_shown(self):
        # Noted while the program is stopped after a whole pass, so in a
        # wait or the key test: "^C" must follow the next normal row, never
        # the starship row that ended the pass. Three times over, so that
        # acting on it anywhere else cannot pass by luck.
        placed = 0
        while placed < 3:
            run = self.start_display()
            run.stop()
            run.wait_until_read()
            if not at_rest(run.written()):
                os.kill(run.process.pid, signal.SIGCONT)
                run.close()
                continue  # stopped between the two rows: try again
            shown = len(run.written())
            os.kill(run.process.pid, signal.SIGINT)
            os.kill(run.process.pid, signal.SIGCONT)
            self.assertEqual(run.wait(), 255)
            run.wait_until_read()
            # (The continue draws the display anew: a clear before the row.
            # What the terminal held is thrown away, and "^C" goes by a move
            # of its own to where it stands.)
            self.assertRegex(run.written()[shown:], rb"^\x1b\[H\x1b\[2J\x1b\[HIt is now \d\d:\d\d:\d\d\.\d\d normal time"
                                                    rb"\r\n(?:\x1b\[2H)?\^C\r\n$")
            run.close()
            placed += 1


@unittest.skipUnless(DIFFERS["console_driver"], "the Windows build's, driven from inside its console under wine")
class BreakKeyInTheConsole(WineTest):
    def test_ctrl_c_while_a_write_of_the_screen_waits_ends_255_once_the_screen_takes_it(self):
        driven = self.start_driven()
        driven.run.wait_for_banner()
        driven.key(1, KEY_A)
        driven.run.wait_for_display()
        terminal = driven.run.terminal
        # The tmux server stopped reads nothing of the pane: wine's console
        # waits in its write to the terminal, and the program in its own.
        server = int(terminal.tmux("display-message", "-p", "#{pid}").strip())
        console = console_host(terminal)
        os.kill(server, signal.SIGSTOP)
        try:
            wait_until_writes_stand_still(console)
            driven.say("ctrl-c")
            driven.wait_for_report(lambda lines: "raised ctrl-c" in lines, "the Ctrl-C")
        finally:
            os.kill(server, signal.SIGCONT)
        self.assertEqual(driven.end()[0], 255)
        lines = whole_caret_c(terminal.screen())
        self.assertRegex(lines[0], NORMAL_ROW)
        self.assertTrue(lines[1].startswith("^C") or (STARSHIP_ROW.match(lines[1]) and lines[2] == "^C"), lines)


if __name__ == "__main__":
    unittest.main()
