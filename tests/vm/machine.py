"""A Linux kernel booted under qemu-system-x86_64 from a small initramfs
made here: busybox, the program, and the init of this folder. The host
reaches the guest three ways, each over a socket pair whose other end QEMU
is handed by number (no socket paths, which a long build folder would make
too long):

  the control shell   on ttyS1, the kernel's console: commands in, their
                      output back up to an end mark
  QMP                 keys typed on the VT (send-key), the VGA's picture
                      (screendump)
  the line            ttyS0, a shell with job control at the other end
                      (line.py)
"""
import base64
import gzip
import json
import os
import re
import select
import shutil
import socket
import subprocess
import tempfile
import time

import vm_path  # noqa: F401
from harness.files import remove_made  # noqa: E402
from harness.poll import poll  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
KERNEL = os.environ.get("STARSHIP_VM_KERNEL", "")
PROGRAM = os.environ.get("STARSHIP_CLOCK", "")
QEMU = "qemu-system-x86_64"
# A boot to a shell takes 5 to 10 s under TCG on a busy machine.
BOOT_TIMEOUT = 120.0


def missing():
    """What this machine lacks to boot the guest, or None."""
    for tool in (QEMU, "busybox", "cpio"):
        if not shutil.which(tool):
            return "no %s (scripts/install-deps installs it)" % tool
    if not KERNEL or not os.path.exists(KERNEL):
        return "no kernel at %r (scripts/install-deps fetches it)" % KERNEL
    return None


def accelerator():
    """KVM only where the processor shows hardware virtualisation: a
    paravirtual KVM device without vmx or svm hangs a stock kernel's boot."""
    try:
        with open("/proc/cpuinfo") as cpuinfo:
            flags = re.search(r"^flags\s*:(.*)$", cpuinfo.read(), re.M).group(1).split()
    except (OSError, AttributeError):
        flags = []
    if ("vmx" in flags or "svm" in flags) and os.access("/dev/kvm", os.R_OK | os.W_OK):
        return "kvm"
    return "tcg"


def make_initramfs(work, program):
    """The guest's root, an uncompressed newc archive in work."""
    root = os.path.join(work, "root")
    os.makedirs(os.path.join(root, "bin"))
    for name in ("proc", "sys", "dev", "tmp", "root"):
        os.mkdir(os.path.join(root, name))
    shutil.copy(shutil.which("busybox"), os.path.join(root, "bin", "busybox"))
    applets = subprocess.run(["busybox", "--list"], capture_output=True, text=True, check=True).stdout.split()
    for applet in applets:
        if applet != "busybox":
            os.symlink("busybox", os.path.join(root, "bin", applet))
    shutil.copy(program, os.path.join(root, "bin", "starship-clock"))
    shutil.copy(os.path.join(HERE, "init"), os.path.join(root, "init"))
    archive = os.path.join(work, "initramfs.cpio")
    names = subprocess.run(["find", "."], cwd=root, capture_output=True, check=True).stdout
    with open(archive, "wb") as out:
        subprocess.run(["cpio", "--quiet", "-o", "-H", "newc", "-R", "0:0"], cwd=root, input=names,
                       stdout=out, check=True)
    shutil.rmtree(root)
    return archive


def socket_pair(small_send_buffer=False):
    """Our end and QEMU's. A small send buffer on QEMU's end holds only a
    few of the bytes it writes one at a time (6 on Linux), so that a host
    that stops reading stops the guest's line at once."""
    ours, theirs = socket.socketpair()
    if small_send_buffer:
        theirs.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1)
    theirs.set_inheritable(True)
    return ours, theirs


class Control:
    """The control shell: one command at a time, its output read back up
    to the mark that ends it."""

    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""
        self.count = 0

    def read_until(self, pattern, timeout, show):
        deadline = time.monotonic() + timeout
        while True:
            match = re.search(pattern, self.buffer, re.S)
            if match:
                self.buffer = self.buffer[match.end():]
                return match
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("timed out after %.0f s waiting for %s; the control line gave:\n%s"
                                     % (timeout, show, self.buffer[-2000:].decode("latin-1")))
            if select.select([self.sock], [], [], min(left, 0.5))[0]:
                data = self.sock.recv(65536)
                if not data:
                    raise AssertionError("the guest's control line closed waiting for %s:\n%s"
                                         % (show, self.buffer[-2000:].decode("latin-1")))
                self.buffer += data

    def run(self, command, timeout=30.0, check=True):
        """The output of command (a line of shell text), run in the guest;
        with check, a status other than 0 fails."""
        self.count += 1
        mark = "end-%d" % self.count
        self.sock.sendall(("{ %s\n} 2>&1; echo \"<$?:%s>\"\n" % (command, mark)).encode())
        match = self.read_until((r"(.*?)<(\d+):%s>\n" % mark).encode(), timeout, "%r to end" % command)
        output, status = match.group(1).decode("latin-1"), int(match.group(2))
        if check and status != 0:
            raise AssertionError("%r ended with %d in the guest:\n%s" % (command, status, output))
        return output if check else (status, output)


class Qmp:
    """QEMU's machine protocol: one command at a time, events skipped."""

    def __init__(self, sock):
        self.sock = sock
        self.file = sock.makefile("rwb")
        json.loads(self.file.readline())  # the greeting
        self.execute("qmp_capabilities")

    def execute(self, command, **arguments):
        self.file.write(json.dumps({"execute": command, "arguments": arguments}).encode() + b"\n")
        self.file.flush()
        while True:
            line = self.file.readline()
            if not line:
                raise AssertionError("QMP closed during %s" % command)
            answer = json.loads(line)
            if "return" in answer:
                return answer["return"]
            if "error" in answer:
                raise AssertionError("QMP %s: %s" % (command, answer["error"]))


# The qcodes of what a command line on the VT is typed with.
_UNSHIFTED = {" ": "spc", "-": "minus", "=": "equal", ";": "semicolon", "'": "apostrophe", ",": "comma",
              ".": "dot", "/": "slash", "\\": "backslash", "[": "bracket_left", "]": "bracket_right",
              "`": "grave_accent", "\n": "ret", "\t": "tab"}
_SHIFTED = {"!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7", "*": "8", "(": "9",
            ")": "0", "_": "minus", "+": "equal", ":": "semicolon", '"': "apostrophe", "<": "comma",
            ">": "dot", "?": "slash", "|": "backslash", "{": "bracket_left", "}": "bracket_right",
            "~": "grave_accent"}


def key_codes(character):
    """The qcodes pressed together for one character on a US keyboard."""
    if character.isascii() and (character.islower() or character.isdigit()):
        return [character]
    if character.isascii() and character.isupper():
        return ["shift", character.lower()]
    if character in _UNSHIFTED:
        return [_UNSHIFTED[character]]
    if character in _SHIFTED:
        return ["shift", _SHIFTED[character]]
    raise ValueError("no key for %r" % character)


class Screen:
    """The VT's screen as /dev/vcsa1 gives it: its size, the cursor
    (counted from 0) and the text of each row, trailing blanks dropped."""

    def __init__(self, data):
        self.rows, self.columns, self.x, self.y = data[0], data[1], data[2], data[3]
        cells = data[4:]
        characters = bytes(cells[0::2]).decode("cp437")
        self.lines = [characters[row * self.columns:(row + 1) * self.columns].rstrip()
                      for row in range(self.rows)]

    def __str__(self):
        text = "\n".join("%2d|%s" % (index + 1, line) for index, line in enumerate(self.lines))
        return "%dx%d, cursor at row %d column %d:\n%s" % (self.columns, self.rows, self.y + 1, self.x + 1, text)


class Machine:
    """One guest, booted for a test class and shut down after it. Its files
    are in a folder of the build's, removed at the end."""

    def __init__(self, test_class, line_socket=None):
        reason = missing()
        if reason:
            raise RuntimeError(reason)
        self.work = tempfile.mkdtemp(prefix="vm-", dir=os.environ.get("STARSHIP_VM_WORK"))
        test_class.addClassCleanup(remove_made, self.work)
        initramfs = make_initramfs(self.work, PROGRAM)
        control, control_theirs = socket_pair()
        qmp, qmp_theirs = socket_pair()
        if line_socket is None:
            line_socket = socket_pair(small_send_buffer=True)
        self.line_socket, line_theirs = line_socket
        self.log = open(os.path.join(self.work, "qemu.log"), "w+")
        command = [
            QEMU, "-accel", accelerator(), "-machine", "pc", "-m", "256", "-smp", "1", "-nodefaults",
            "-no-reboot", "-display", "none", "-vga", "std",
            "-kernel", KERNEL, "-initrd", initramfs,
            "-append", "console=ttyS1,115200 loglevel=4 panic=-1 rdinit=/init",
            "-chardev", "socket,id=line,fd=%d" % line_theirs.fileno(), "-serial", "chardev:line",
            "-chardev", "socket,id=control,fd=%d" % control_theirs.fileno(), "-serial", "chardev:control",
            "-chardev", "socket,id=qmp,fd=%d" % qmp_theirs.fileno(), "-mon", "chardev=qmp,mode=control",
        ]
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
                                        pass_fds=[s.fileno() for s in (line_theirs, control_theirs, qmp_theirs)])
        test_class.addClassCleanup(self.close)
        for theirs in (line_theirs, control_theirs, qmp_theirs):
            theirs.close()
        self.qmp = Qmp(qmp)
        self.control = Control(control)
        self.control.read_until(rb"control: ready\n", BOOT_TIMEOUT, "the guest to boot")
        self.control.run("true")
        self.run = self.control.run

    def close(self):
        if self.process.poll() is None:
            try:
                self.qmp.execute("quit")
            except Exception:
                pass
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for sock in (self.line_socket, self.control.sock if hasattr(self, "control") else None):
            if sock:
                sock.close()
        self.log.close()

    # The VT.

    def type(self, text):
        """text typed on the VT's keyboard, a key at a time."""
        for character in text:
            self.press(*key_codes(character))

    def press(self, *codes):
        """One key, with the modifiers named before it held (qcodes:
        "ctrl", "c"), on the VT's keyboard."""
        self.qmp.execute("send-key", keys=[{"type": "qcode", "data": code} for code in codes], **{"hold-time": 20})

    def screen(self):
        # (Compressed: a screen is mostly blanks, and the control line is
        # slow to carry 4 KB.)
        return Screen(gzip.decompress(base64.b64decode(self.run("gzip </dev/vcsa1 | base64"))))

    def wait_for_screen(self, test, what, timeout=30.0):
        """The VT's screen once test(screen) holds."""
        seen = []

        def look():
            seen[:] = [self.screen()]
            return test(seen[0])

        poll(look, what, timeout, show=lambda: str(seen[0]) if seen else "", every=0.1)
        return seen[0]

    def picture_size(self):
        """The width and height in pixels of what the VGA shows."""
        path = os.path.join(self.work, "screen.ppm")
        self.qmp.execute("screendump", filename=path)
        try:
            with open(path, "rb") as picture:
                header = picture.read(64).split()
        finally:
            os.unlink(path)
        assert header[0] == b"P6", header
        return int(header[1]), int(header[2])

    # Processes in the guest, as its /proc shows them.

    def pids_of_program(self):
        listed = self.run("pidof starship-clock", check=False)[1].split()
        return [int(pid) for pid in listed]

    def program_pid(self, timeout=30.0):
        return poll(lambda: (self.pids_of_program() or [None])[0], "the program to run in the guest",
                    timeout, every=0.1)

    def state(self, pid):
        """The one-letter state of a guest's process, or None once it is
        gone."""
        status, output = self.run("cat /proc/%d/stat" % pid, check=False)
        if status != 0:
            return None
        return output.rsplit(")", 1)[1].split()[0]
