"""The rows' terminal reached however the program reached it: its name
another user's (after su), another node in a container's own devpts, or a
file bound over it. On every way a write never holds the program past a
key or a Ctrl-C: a key ends the display at once with the output stalled,
so does the end of piped keys, and one Ctrl-C under noflsh.

Run as root (CI is), with setpriv and unshare; skipped with the reason
where the machine cannot."""
import os
import shutil
import signal
import subprocess
import termios
import unittest

from harness import mount_namespace
from harness.mount_namespace import in_mount_namespace
from harness.poll import poll
from harness.processes import process_gone
from harness.files import folder
from harness.program import PROGRAM, PROGRAM_FILE
from harness.pty_run import PtyTest

ENDS_WITHIN = 5.0


def as_nobody(command):
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", *command]


def in_new_devpts(command):
    script = 'own_mount -t devpts -o newinstance,ptmxmode=0666 devpts /dev/pts && exec "$@"'
    return in_mount_namespace(script, *command)


def with_name_bound_over(command):
    # (The terminal's name as the program finds it, from its own standard
    # output: in a chroot /proc names it from outside.)
    script = ('exec 3>&1 && name=$(tty <&3) && exec 3>&- && file=$(mktemp) && own_mount --bind "$file" "$name" && '
              'rm "$file" && exec "$@"')
    return in_mount_namespace(script, *command)


# (how the program is reached, what it is run as)
WAYS = [("another user", as_nobody), ("a devpts of its own", in_new_devpts),
        ("a file bound over the name", with_name_bound_over)]


def reachable_by_nobody(program):
    return subprocess.run(as_nobody(["sh", "-c", 'test -x "$0"', program])).returncode == 0


def cannot(way):
    """Why this machine cannot run the program that way, or None."""
    if os.geteuid() != 0:
        return "not root: another user, a mount namespace and a mount need root"
    if way is as_nobody:
        return None if shutil.which("setpriv") else "no setpriv (util-linux)"
    return mount_namespace.cannot()


def with_noflsh():
    modes = termios.tcgetattr(0)
    modes[3] |= termios.NOFLSH
    termios.tcsetattr(0, termios.TCSANOW, modes)


class RowsTerminal(PtyTest):
    def cases(self):
        """(name, the program's command line that way) for each way this machine has."""
        for name, way in WAYS:
            reason = cannot(way)
            program = PROGRAM
            if not reason and way is as_nobody and not reachable_by_nobody(PROGRAM):
                program, reason = self.copy_for_nobody()
            if reason:
                print("\nskipped for %s: %s" % (name, reason))
                continue
            yield name, way([program])

    def copy_for_nobody(self):
        """The program copied where nobody reaches it (a build folder under
        /root is not), or None and why not."""
        if os.path.realpath(PROGRAM) != PROGRAM_FILE:
            return None, "the program is not reachable by nobody in %s" % PROGRAM
        place = folder(self, "starship-nobody-")
        os.chmod(place, 0o755)
        copy = os.path.join(place, "starship-clock")
        shutil.copy(PROGRAM, copy)
        if not reachable_by_nobody(copy):
            return None, "neither %s nor a copy in %s is reachable by nobody" % (PROGRAM, place)
        return copy, None

    def test_a_key_ends_the_display_at_once_with_the_output_stalled(self):
        for name, program in self.cases():
            with self.subTest(name):
                run = self.start_display(program=program)
                run.stall_reader()
                run.type(b"q")
                self.assertTrue(process_gone(run.process.pid, ENDS_WITHIN), "the display went on")
                self.assertEqual(run.wait(), 0)
                run.go_on_reading()
                self.assertEqual(run.left_input(), b"q")
                self.assertEqual(run.modes_now(), run.modes_before)
                run.close()

    def test_the_end_of_piped_keys_ends_it_at_once_with_the_output_stalled(self):
        for name, program in self.cases():
            with self.subTest(name):
                reader, writer = os.pipe()
                try:
                    run = self.start(program=program, stdin=reader)
                finally:
                    os.close(reader)
                os.write(writer, b"x")
                run.wait_for_passes(2)
                run.stall_reader()
                os.close(writer)
                self.assertTrue(process_gone(run.process.pid, ENDS_WITHIN), "the display went on")
                self.assertEqual(run.wait(), 0)
                run.go_on_reading()
                run.close()

    def test_one_ctrl_c_under_noflsh_ends_it_with_the_output_stalled(self):
        for name, program in self.cases():
            with self.subTest(name):
                run = self.start_display(program=program, preexec=with_noflsh)
                run.stall_reader()
                run.type(b"\x03")
                self.assertTrue(process_gone(run.process.pid, ENDS_WITHIN), "one Ctrl-C did not end it")
                self.assertEqual(run.wait(), 255)
                run.go_on_reading()
                run.close()


if __name__ == "__main__":
    unittest.main()
