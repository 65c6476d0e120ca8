"""A private ssh server on 127.0.0.1 for one test: its host key, the
client's key and its configuration in a temporary folder of its own, which
closing removes. It lets in only the user who runs it, with the client's
key. It runs as root (only then does it give a session its terminal), in
a mount namespace of its own, with /run and /var/log of its own, so that
nothing of it (its privilege separation folder, the login records) is left
on the machine."""
import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

from harness import mount_namespace
from harness.mount_namespace import CANNOT_KEEP, in_mount_namespace
from harness.poll import poll

SSHD = shutil.which("sshd") or "/usr/sbin/sshd"


def missing():
    """Why no server can be run here, or None."""
    for program in (SSHD, shutil.which("ssh"), shutil.which("ssh-keygen")):
        if not program or not os.path.exists(program):
            return "openssh-server and openssh-client are not installed (scripts/install-deps installs them)"
    if os.geteuid() != 0:
        # It would own a session's terminal and write its login records.
        return "not root: sshd opens a session's terminal only as root"
    return mount_namespace.cannot()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Sshd:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="starship-sshd-")
        self.process = None
        try:
            self.start()
        except BaseException:
            self.close()
            raise

    def path(self, name):
        return os.path.join(self.dir, name)

    def start(self):
        for key in ("host", "client"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", self.path(key)], check=True)
        shutil.copy(self.path("client.pub"), self.path("authorized_keys"))
        self.port = free_port()
        with open(self.path("sshd_config"), "w") as config:
            config.write("\n".join([
                "Port %d" % self.port,
                "ListenAddress 127.0.0.1",
                "HostKey %s" % self.path("host"),
                "AuthorizedKeysFile %s" % self.path("authorized_keys"),
                "PidFile none",
                "UsePAM no",
                "StrictModes no",
                "PasswordAuthentication no",
                "KbdInteractiveAuthentication no",
                "PermitRootLogin prohibit-password",
                "PrintMotd no",
                "PrintLastLog no",
                "AcceptEnv TERM",
                "",
            ]))
        script = ("own_mount -t tmpfs none /run && mkdir /run/sshd && own_mount -t tmpfs none /var/log && "
                  "touch /var/log/lastlog /var/log/wtmp && exec \"$@\"")
        command = in_mount_namespace(script, SSHD, "-D", "-e", "-f", self.path("sshd_config"))
        self.log = open(self.path("log"), "w+")
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)

        def listening():
            if self.process.poll() is not None:
                self.log.seek(0)
                if self.process.returncode == CANNOT_KEEP:
                    raise unittest.SkipTest("no /run of its own for sshd here: %s" % self.log.read().strip())
                raise AssertionError("sshd ended with %d: %s" % (self.process.returncode, self.log.read()))
            with socket.socket() as probe:
                return probe.connect_ex(("127.0.0.1", self.port)) == 0

        poll(listening, "sshd to listen", timeout=20)

    def client(self, port=None, command=()):
        """The ssh client's command line, to this server or to a relay to it
        (port), with a terminal, and nothing of the user's own ssh files."""
        return ["ssh", "-F", "/dev/null", "-tt", "-p", str(port or self.port), "-i", self.path("client"),
                "-o", "IdentitiesOnly=yes", "-o", "BatchMode=yes", "-o", "StrictHostKeyChecking=no",
                "-o", "UserKnownHostsFile=%s" % self.path("known_hosts"), "-o", "GlobalKnownHostsFile=/dev/null",
                "-o", "LogLevel=ERROR", "127.0.0.1", *command]

    def close(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process is not None:
            self.log.close()
        # (Sessions the server started end with it; give them a moment.)
        time.sleep(0.1)
        shutil.rmtree(self.dir, ignore_errors=True)
