"""The program on a serial line (the guest's ttyS0, QEMU's 16550A, the
kernel's 8250 driver), run by a shell with job control there, at 115200
baud and read at once: what it sends is checked byte for byte, as the
terminal at the line's far end would show it. One guest for all of it."""
import re
import unittest

import vm_path  # noqa: F401
from harness.output import CLEAR, display_passes, split_passes  # noqa: E402
from serial_shell import BANNER_BYTES, MODES, PROMPT, SerialSuite  # noqa: E402

# Where a pass leaves the cursor below the rows: after a whole pass, or
# after the cells that changed.
PASS_END = rb"(?:starship time\r\n|\x1b[78])"


class OnTheSerialLine(SerialSuite):
    def start_display(self):
        """The program started, its banner where the cursor was, then the
        display; where the banner starts on the line."""
        banner = self.shell.start_program()
        self.shell.wait_for(re.escape(BANNER_BYTES), banner, what="the banner")
        self.assertEqual(self.shell.line.received(banner)[:len(BANNER_BYTES)], BANNER_BYTES)
        self.shell.send(b"x")
        self.wait_for_passes(banner, 3)
        return banner

    def wait_for_passes(self, since, count):
        self.shell.wait_for(rb"(?:.*?%s){%d}" % (PASS_END, count), since, what="%d passes" % count)

    def assertStatus(self, since, status):
        self.assertEqual(self.shell.status(since), (status, True))

    def test_a_key_ends_the_display_with_0_and_is_left_for_the_shell(self):
        banner = self.start_display()
        self.shell.send(b"q")
        found = self.shell.wait_for(rb"(.*?)" + PROMPT + rb"q", banner, what="the key left for the shell")
        # Nothing but the banner, the clear and whole passes: rows 1 and 2
        # and nothing else on the terminal's screen.
        self.assertGreater(len(split_passes(found.group(1))), 3)
        self.shell.send(b"\x7f")
        self.assertStatus(banner, 0)

    def test_ctrl_c_writes_caret_c_and_ends_with_255(self):
        banner = self.start_display()
        self.shell.send(b"\x03")
        found = self.shell.wait_for(rb"(.*?)" + PROMPT + rb"$", banner, what="the prompt after the break")
        output = found.group(1)
        # Passes, then "^C" where the cursor stands: below the rows, or
        # after row 1 (the start of row 2, after a whole row 1 or a move),
        # with a move of its own where what was sent before was cut short.
        caret_c = re.search(rb"(?:\x1b\[[23]H)?\^C\r\n\Z", output)
        self.assertTrue(caret_c, output[-200:])
        self.assertTrue(output.startswith(BANNER_BYTES + CLEAR), output[:200])
        self.assertGreater(len(split_passes(output[:caret_c.start()], at_rest=False)), 3)
        self.assertStatus(banner, 255)

    def test_ctrl_c_at_the_banner_writes_caret_c_there(self):
        banner = self.shell.start_program()
        self.shell.wait_for(re.escape(BANNER_BYTES), banner, what="the banner")
        self.shell.send(b"\x03")
        found = self.shell.wait_for(rb"(.*?)" + PROMPT + rb"$", banner, what="the prompt after the break")
        self.assertEqual(found.group(1), BANNER_BYTES + b"^C\r\n")
        self.assertStatus(banner, 255)

    def test_ctrl_z_stops_it_and_fg_goes_on_with_the_display(self):
        banner = self.start_display()
        self.shell.send(b"\x1a")
        stopped = self.shell.wait_for(rb"Stopped.*?\r\n" + PROMPT, banner, what="the job to stop")
        at = banner + stopped.end()
        # The shell's own modes while it is stopped.
        self.shell.type_line(MODES + " >/tmp/stopped")
        self.shell.wait_for(rb"\r\n" + PROMPT + rb"$", at, what="the prompt")
        self.assertEqual(self.shell.machine.run("cat /tmp/stopped"), self.shell.machine.run("cat /tmp/before"))
        at = self.shell.at()
        self.shell.type_line("fg")
        # The display goes on, on a cleared screen.
        resumed = self.shell.wait_for(re.escape(CLEAR), at, what="the clear after fg")
        self.wait_for_passes(at + resumed.end(), 3)
        self.shell.send(b"q")
        found = self.shell.wait_for(rb"(.*?)" + PROMPT + rb"q", at + resumed.end(), what="the key left for the shell")
        self.assertGreater(len(display_passes(CLEAR + found.group(1))), 3)
        self.shell.send(b"\x7f")
        self.assertStatus(at, 0)


if __name__ == "__main__":
    unittest.main()
