"""The guest's shell on its virtual console, tty1, as a person at its
keyboard uses it: lines typed on the VGA console's keyboard, the screen's
text and cursor read back, the program's state watched from the control
shell meanwhile."""
import vm_path  # noqa: F401
from harness.output import BANNER, both_rows  # noqa: E402


class VtShell:
    def __init__(self, machine):
        self.vt = machine

    def clear(self):
        self.type_line("clear")
        self.wait_for(lambda screen: screen.lines[0] == "$" and not any(screen.lines[1:]), "the cleared prompt")

    def type_line(self, text):
        """text typed at the prompt, and Enter once it shows there in full:
        the shell's line editor asks the console where its cursor is at
        each prompt, and what is typed before the answer comes is lost."""
        for attempt in range(3):
            self.vt.type(text)
            try:
                self.wait_for(lambda screen: screen.lines[screen.y] == "$ " + text, "%r at the prompt" % text,
                              timeout=5)
                break
            except AssertionError:
                if attempt == 2:
                    raise
                self.vt.press("ctrl", "u")
        self.vt.press("ret")

    def wait_for(self, test, what, timeout=30.0):
        return self.vt.wait_for_screen(test, what, timeout)

    def start_program(self):
        """The program typed at the prompt with the modes the shell runs
        commands with saved, under a line of its own, the banner shown."""
        self.vt.run("rm -f /tmp/before /tmp/after")
        self.type_line("stty -a >/tmp/before; clear; echo above; starship-clock")
        return self.wait_for(lambda screen: screen.lines[1:4] == BANNER, "the banner")

    def start_display(self):
        self.start_program()
        self.vt.press("x")
        return self.wait_for(lambda screen: both_rows(screen.lines), "the display")

    def wait_for_moving_rows(self):
        for _ in range(2):
            seen = self.vt.screen().lines[0]
            self.wait_for(lambda screen: both_rows(screen.lines) and screen.lines[0] != seen, "the clock to move")

    def status_and_modes(self, row):
        """The status the shell gives on the row the prompt is on, once the
        modes are found as they were before the program."""
        self.type_line("echo status=$?; stty -a >/tmp/after")
        screen = self.wait_for(lambda screen: screen.lines[row].startswith("status=") and screen.lines[row + 1] == "$",
                               "the status")
        after, before = self.vt.run("cat /tmp/after"), self.vt.run("cat /tmp/before")
        if after != before:
            raise AssertionError("the modes after the program are not those before it:\n%s\n%s" % (after, before))
        return int(screen.lines[row][len("status="):])
