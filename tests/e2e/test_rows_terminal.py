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
from harness.program import PROGRAM
from harness.pty_run import PtyTest

ENDS_WITHIN = 5.0


def as_nobody(command):
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", *command]


def in_new_devpts(command):
    script = 'own_mount -t devpts -o newinstance,ptmxmode=0666 devpts /dev/pts && exec "$@"'
    return in_mount_namespace(script, *command)


def with_name_bound_over(command):
    # (The terminal's name is found from the program's own standard output.)
    script = ('name=$(readlink /proc/$$/fd/1) && file=$(mktemp) && own_mount --bind "$file" "$name" && '
              'rm "$file" && exec "$@"')
    return in_mount_namespace(script, *command)


# (how the program is reached, what it is run as)
WAYS = [("another user", as_nobody), ("a devpts of its own", in_new_devpts),
        ("a file bound over the name", with_name_bound_over)]


def cannot(way):
    """Why this machine cannot run the program that way, or None."""
    if os.geteuid() != 0:
        return "not root: another user, a mount namespace and a mount need root"
    tool = "setpriv" if way is as_nobody else "unshare"
    if not shutil.which(tool):
        return "no %s (util-linux)" % tool
    if way is as_nobody:
        reachable = subprocess.run(as_nobody(["sh", "-c", 'test -x "$0"', PROGRAM.split()[0]]))
        if reachable.returncode != 0:
            return "the program is not reachable by nobody in %s" % PROGRAM
    else:
        return mount_namespace.cannot()
    return None


def with_noflsh():
    modes = termios.tcgetattr(0)
    modes[3] |= termios.NOFLSH
    termios.tcsetattr(0, termios.TCSANOW, modes)


class RowsTerminal(PtyTest):
    def cases(self):
        for name, way in WAYS:
            reason = cannot(way)
            if reason:
                print("\nskipped for %s: %s" % (name, reason))
                continue
            yield name, way

    def test_a_key_ends_the_display_at_once_with_the_output_stalled(self):
        for name, way in self.cases():
            with self.subTest(name):
                run = self.start_display(program=way([PROGRAM]))
                run.stall_reader()
                run.type(b"q")
                self.assertTrue(process_gone(run.process.pid, ENDS_WITHIN), "the display went on")
                self.assertEqual(run.wait(), 0)
                run.go_on_reading()
                self.assertEqual(run.left_input(), b"q")
                self.assertEqual(run.modes_now(), run.modes_before)
                run.close()

    def test_the_end_of_piped_keys_ends_it_at_once_with_the_output_stalled(self):
        for name, way in self.cases():
            with self.subTest(name):
                reader, writer = os.pipe()
                try:
                    run = self.start(program=way([PROGRAM]), stdin=reader)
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
        for name, way in self.cases():
            with self.subTest(name):
                run = self.start_display(program=way([PROGRAM]), preexec=with_noflsh)
                run.stall_reader()
                run.type(b"\x03")
                self.assertTrue(process_gone(run.process.pid, ENDS_WITHIN), "one Ctrl-C did not end it")
                self.assertEqual(run.wait(), 255)
                run.go_on_reading()
                run.close()


if __name__ == "__main__":
    unittest.main()
