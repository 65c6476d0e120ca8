"""The program's output read back: the rows and the banner as a screen
shows them, and the exact bytes of a whole run."""
import re

from harness.screen import Screen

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
    """A pass drawn whole, as the first pass after a clear draws it."""
    row = rb"(It is now \d\d:\d\d:\d\d\.\d\d %s time)" + re.escape(line_end)
    start = rb"(?:\x1b\[H\x1b\[2J)?\x1b\[H" if cleared else rb"\x1b\[H"
    return re.compile(start + row % rb"normal" + row % rb"starship")


def display_passes(display, line_end=b"\r\n", cleared=False, at_rest=True, columns=80, rows=25):
    """The passes of a display's output, from its clear on, which must be
    nothing but what draws the clock rows in place: the screen's first three
    rows each time a pass (or its row 2) has been drawn and the cursor
    stands below the rows again, each checked to be both rows alone.
    cleared: the display may be cleared and drawn anew on the way. at_rest:
    the output ends with the cursor below the rows."""
    assert display.startswith(CLEAR), display[:200]
    # (At the end the last pass is drawn anew on a cleared screen, where the
    # terminal threw away what it held.)
    last = re.search(re.escape(CLEAR) + pass_pattern(line_end).pattern + rb"\Z", display)
    if not cleared:
        assert display.count(CLEAR) == 1 + bool(last and last.start()), "cleared again: %r" % display[:200]
    screen = Screen(columns, rows)
    screen.feed(display)
    for lines in screen.rests:
        assert rows_alone(lines + [""]), lines
    if at_rest:
        assert (screen.column, screen.row) == (1, 3), "the cursor at column %d, row %d" % (screen.column, screen.row)
    # The last pass drawn anew is no pass of its own, unless what showed it
    # first was thrown away before it was whole.
    passes = screen.rests
    if last and last.start():
        passes = passes[:-1] + [passes[-1]] if not passes[:-1] or passes[-2][:2] != passes[-1][:2] else passes[:-1]
    return passes


def split_passes(output, line_end=b"\r\n", cleared=False, **options):
    """The passes of a whole run's output, which must be the banner (each
    of its lines ending with line_end, as the terminal shows it), then the
    display (display_passes, with options)."""
    banner = banner_bytes(line_end)
    assert output.startswith(banner + CLEAR), output[:200]
    return display_passes(output[len(banner):], line_end, cleared, **options)


def whole_passes(output):
    """How many passes of the output were drawn whole."""
    return len(pass_pattern(b"\r\n", cleared=True).findall(output))
