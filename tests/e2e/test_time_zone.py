"""A change of the system's time zone, taken at the next re-reading.

The normal clock follows a change of the system's time zone, as
timedatectl makes it, at its next re-reading. The system's zone file is
replaced for the program alone, in a mount namespace of its own."""
import os
import struct
import subprocess
import time
import unittest

from harness import mount_namespace
from harness.files import folder
from harness.mount_namespace import in_mount_namespace
from harness.ending import end_with_a_key
from harness.output import NORMAL_ROW, fields, hundredths_of_day
from harness.program_run import TerminalTest

DAY = 24 * 360000


def zone_file(offset, name):
    """A TZif file for a zone that is always offset seconds east of UTC."""
    abbreviation = name.encode() + b"\0"
    header = b"TZif2" + b"\0" * 15 + struct.pack(">6l", 0, 0, 0, 0, 1, len(abbreviation))
    body = struct.pack(">lbb", offset, 0, 0) + abbreviation
    rule = "%s%s%d:%02d" % (name, "-" if offset >= 0 else "+", abs(offset) // 3600, abs(offset) // 60 % 60)
    return header + body + header + body + ("\n%s\n" % rule).encode()


def with_zone_file(zone):
    """A prefix that runs the program with zone as its /etc/localtime, in a
    mount namespace of its own, or None where none can be had."""
    if os.geteuid() == 0:
        if mount_namespace.cannot():
            return None
        return in_mount_namespace('zone=$1 && shift && own_mount --bind "$zone" /etc/localtime && '
                                  'exec env -u TZ "$@"', zone)
    # (Another user's own namespace, where the machine allows it.)
    mount = 'mount --bind "$0" /etc/localtime && exec env -u TZ "$@"'
    try:
        if subprocess.run(["unshare", "-r", "-m", "true"], capture_output=True).returncode == 0:
            return ["unshare", "-r", "-m", "sh", "-c", mount, zone]
    except FileNotFoundError:
        pass
    return None


class TimeZoneChange(TerminalTest):
    def test_the_normal_row_takes_the_new_zone_at_a_re_reading(self):
        if not os.path.exists("/etc/localtime"):
            self.skipTest("no /etc/localtime to give the program one of its own over")
        zone = os.path.join(folder(self, "starship-zone-"), "localtime")
        prefix = with_zone_file(zone)
        if prefix is None:
            self.skipTest("no mount namespace to give the program a zone file of its own")
        with open(zone, "wb") as out:
            out.write(zone_file(0, "AAA"))
        run = self.start(prefix=prefix)
        run.wait_for_banner()
        run.terminal.send("x")
        run.wait_for_display()

        def shows_zone(offset):
            def test(lines):
                shown = hundredths_of_day(fields(NORMAL_ROW.match(lines[0])))
                expected = int((time.time() + offset) * 100) % DAY
                return min((shown - expected) % DAY, (expected - shown) % DAY) < 200
            return test

        run.terminal.wait_for(shows_zone(0), what="the time in the zone at the start")
        # Rewritten in place, as the same file with a new time stamp.
        with open(zone, "r+b") as out:
            out.truncate()
            out.write(zone_file(5 * 3600 + 30 * 60, "BBB"))
        stamp = os.stat(zone).st_mtime + 10
        os.utime(zone, (stamp, stamp))
        run.terminal.wait_for(shows_zone(5 * 3600 + 30 * 60), timeout=5, what="the time in the new zone")
        end_with_a_key(self, run)


if __name__ == "__main__":
    unittest.main()
