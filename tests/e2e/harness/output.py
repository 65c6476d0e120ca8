"""The program's output read back: the rows and the banner as a screen
shows them, and the exact bytes of a whole run."""
import re

NORMAL_ROW = re.compile(r"^It is now (\d\d):(\d\d):(\d\d)\.(\d\d) normal time$")
STARSHIP_ROW = re.compile(r"^It is now (\d\d):(\d\d):(\d\d)\.(\d\d) starship time$")
BANNER = [" Kelvoran from Quorbel!", " Ardoline: Author, Founder, Main Kid", " Pelkrun: Distrubutor, Tester"]


def fields(match):
    """Hours, minutes, seconds and hundredths of a row, each checked in range."""
    values = tuple(int(group) for group in match.groups())
    hours, minutes, seconds, hundredths = values
    assert hours < 24 and minutes < 60 and seconds < 60 and hundredths < 100, values
    return values


def hundredths_of_day(values):
    hours, minutes, seconds, hundredths = values
    return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths


def both_rows(lines):
    """Whether the screen's first two rows are the two clock rows."""
    return bool(NORMAL_ROW.match(lines[0]) and STARSHIP_ROW.match(lines[1]))


def rows_alone(lines):
    """Both clock rows on rows 1 and 2, each in range, and nothing else on
    the screen."""
    fields(NORMAL_ROW.match(lines[0]))
    fields(STARSHIP_ROW.match(lines[1]))
    return all(line == "" for line in lines[2:])


BANNER_BYTES = b"".join(line.encode() + b"\r\n" for line in BANNER)
CLEAR = b"\x1b[H\x1b[2J"


def banner_bytes(line_end=b"\r\n"):
    """The banner as the terminal shows it, each line ending with line_end."""
    return b"".join(line.encode() + line_end for line in BANNER)


def pass_pattern(line_end, cleared=False):
    row = rb"(It is now \d\d:\d\d:\d\d\.\d\d %s time)" + re.escape(line_end)
    start = rb"(?:\x1b\[H\x1b\[2J)?\x1b\[H" if cleared else rb"\x1b\[H"
    return re.compile(start + row % rb"normal" + row % rb"starship")


def split_passes(output, line_end=b"\r\n", cleared=False):
    """The passes of a whole run's output, which must be the banner, the
    clear and nothing but whole passes after it; each row ends with
    line_end, as the terminal shows it. cleared: a pass may begin with a
    clear of its own, the display drawn anew."""
    banner = banner_bytes(line_end)
    assert output.startswith(banner + CLEAR), output[:200]
    rest = output[len(banner + CLEAR):]
    pattern = pass_pattern(line_end, cleared)
    passes = []
    at = 0
    while at < len(rest):
        match = pattern.match(rest, at)
        assert match, "torn output at byte %d: %r" % (at, rest[at:at + 80])
        passes.append(match)
        at = match.end()
    return passes
