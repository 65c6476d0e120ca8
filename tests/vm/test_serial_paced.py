"""The program on a slow serial line: the guest's ttyS0 read by the host at
9600, 2400 or 300 baud (line.py), so that the rows queue up in the 8250
driver's transmit buffer as on a real line. A key typed during the display
ends it within a few passes' bytes; Ctrl-C ends it with 255 whatever the
output does; a key whose bytes come a byte time apart is still one key.
Nothing here is timed: the bytes counted, the statuses, what is left for
the shell, and bounded waits for the program to end. One guest for all."""
import re
import unittest

import vm_path  # noqa: F401
from harness.output import both_rows, split_passes  # noqa: E402
from harness.poll import poll, stays  # noqa: E402
from serial_shell import BANNER_BYTES, PROMPT, SerialSuite  # noqa: E402

# How long a key or a Ctrl-C may take to end the display, as the line's
# bytes: those that reach the host after the key was sent are what the
# user waits through.
KEY_WITHIN = {9600: 0.5, 2400: 1.5}
# Ctrl-C's end, once the output is not taken at all, waited for this long:
# on a program that waits for ever to write, nothing else can show it.
BREAK_WITHIN = 3.0


class OnASlowSerialLine(SerialSuite):
    def setUp(self):
        self.line = self.shell.line
        self.addCleanup(self.at_speed, None)

    def at_speed(self, baud):
        """The line's speed, the guest's (its input speed is what the
        program can ask) and the pace the host reads at."""
        self.line.go_on()
        self.line.pace(baud)
        at = self.shell.at()
        self.shell.type_line("stty %d" % (baud or 115200))
        self.shell.wait_for(rb"\r\n" + PROMPT + rb"$", at, timeout=60, what="the prompt after stty")

    def start_display(self, command="starship-clock", key=b"x"):
        banner = self.shell.start_program(command)
        if command == "starship-clock":
            self.shell.wait_for(re.escape(BANNER_BYTES), banner, timeout=60, what="the banner")
        pid = self.machine.program_pid()
        self.shell.send(key)
        return banner, pid

    def serial_counters(self):
        """What the guest's 8250 driver has handed the UART on ttyS0."""
        found = re.search(r"^0: .* tx:(\d+)", self.machine.run("cat /proc/tty/driver/serial"), re.M)
        return int(found.group(1))

    def test_the_hosts_end_of_the_line_holds_only_a_few_bytes(self):
        # With the host not reading, what the guest has sent and the host
        # not taken sits in QEMU's UART (its 16-byte FIFO) and in the
        # socket pair: a few bytes beyond the guest's own buffer.
        self.at_speed(2400)
        self.line.stop_reading()
        self.machine.run("dd if=/dev/zero bs=3000 count=1 2>/dev/null | tr '\\000' x >/dev/ttyS0 &")
        seen = []

        def settled():
            seen[:] = [self.serial_counters()]
            return stays(lambda: self.serial_counters() == seen[0], 0.5)

        poll(settled, "the guest's line to stand still", timeout=30, every=0.0)
        held = seen[0] - self.line.count()
        self.assertLessEqual(held, 32, "the host's end holds %d bytes" % held)
        self.line.go_on()
        self.shell.wait_for(rb"x{3000}", timeout=60, what="the 3000 bytes at 2400 baud")

    def test_a_key_ends_the_display_within_a_few_passes(self):
        for baud, within in KEY_WITHIN.items():
            with self.subTest(baud=baud):
                self.at_speed(baud)
                banner, pid = self.start_display()
                # A second of the line's bytes: the rows have queued up by then.
                self.shell.wait_for(rb".{%d}" % (baud // 10), banner, timeout=60, what="a second of the display")
                key = self.shell.at()
                self.shell.send(b"q")
                # Everything the program sent shows before the prompt comes.
                found = self.shell.wait_for(rb"(.*?)" + PROMPT + rb"q", key, timeout=120,
                                            what="the key left for the shell")
                after = len(found.group(1))
                most = int(baud / 10 * within)
                self.assertLessEqual(after, most, "%d bytes (%.1f s at %d baud) came after the key, "
                                     "not %d or fewer" % (after, after * 10 / baud, baud, most))
                self.shell.send(b"\x7f")
                self.assertEqual(self.shell.status(banner), (0, True))

    def test_ctrl_c_ends_it_with_255_whatever_the_output_does(self):
        cases = [
            ("noflsh, the line no longer read", "stty noflsh; starship-clock"),
            ("into a FIFO whose reader is stopped", "starship-clock >/tmp/rows"),
            ("onto the VT, paused with Ctrl-S", "starship-clock >/dev/tty1"),
        ]
        for name, command in cases:
            with self.subTest(name):
                self.at_speed(9600)
                reader = None
                if "FIFO" in name:
                    self.machine.run("rm -f /tmp/rows; mkfifo /tmp/rows")
                    reader = int(self.machine.run("cat /tmp/rows >/dev/null 2>&1 </dev/null & echo $!"))
                banner, pid = self.start_display(command)
                if "noflsh" in name:
                    self.shell.wait_for(re.escape(BANNER_BYTES) + rb".*?starship time", banner, timeout=60,
                                        what="the display")
                    self.line.stop_reading()
                elif reader:
                    poll(lambda: (self.shell.written(pid) or 0) > 4096, "the rows into the FIFO")
                    self.machine.run("kill -STOP %d" % reader)
                else:
                    self.machine.wait_for_screen(lambda screen: both_rows(screen.lines), "the rows on the VT")
                    self.machine.press("ctrl", "s")
                self.shell.wait_until_output_stands(pid, "the program's output to stand still")
                self.shell.send(b"\x03")
                ended = self.shell.gone(pid, BREAK_WITHIN)
                # Let the output flow again, for the shell's status.
                if "noflsh" in name:
                    self.line.go_on()
                elif reader:
                    self.machine.run("kill -CONT %d; kill %d; rm -f /tmp/rows" % (reader, reader))
                else:
                    self.machine.press("ctrl", "q")
                if not ended and not self.shell.gone(pid, 30):
                    # What else ends it: Ctrl-\ (SIGQUIT), as its user would.
                    self.shell.send(b"\x1c")
                    self.assertTrue(self.shell.gone(pid, 10), "neither Ctrl-C nor Ctrl-\\ ended the program")
                # (Right after the command's echo where the rows went elsewhere,
                # and right after the last pass where no "^C" could go.)
                self.shell.wait_for(rb"(?:^|\n|\x1b[78])" + PROMPT + rb"$", banner, timeout=120, what="the prompt")
                status = self.shell.status(banner)[0]
                if "noflsh" in name:
                    self.shell.type_line("stty -noflsh")
                self.assertTrue(ended, "Ctrl-C did not end the program within %.0f s; once the output flowed "
                                "again, the shell gave status %d" % (BREAK_WITHIN, status))
                self.assertEqual(status, 255)

    def test_a_key_a_byte_time_apart_at_300_baud_is_one_start_key(self):
        # Up, ESC [ A, each byte 33 ms after the one before, as a terminal
        # at 300 baud sends it.
        self.at_speed(300)
        banner, pid = self.start_display(key=b"")
        self.shell.send(b"\x1b[A", gap=1 / 30)
        # Its rest ends the display after one pass, and nothing of it is
        # left at the prompt.
        found = self.shell.wait_for(rb"(.*?)" + PROMPT, banner, timeout=120, what="the display to end")
        at = banner + found.end()
        self.shell.type_line("echo status=$?")
        done = self.shell.wait_for(rb"(.*?)\r\n" + PROMPT, at, timeout=60, what="the shell's answer").group(1)
        # (ash asks where the cursor is, ESC [ 6 n, at each prompt.)
        self.assertNotIn(b"[", done.replace(b"\x1b[6n", b""), "left at the prompt")
        self.assertTrue(done.endswith(b"echo status=$?\r\nstatus=0"), done)
        passes = split_passes(found.group(1))
        self.assertEqual(len(passes), 1, "%d passes" % len(passes))


if __name__ == "__main__":
    unittest.main()
