"""A terminal screen that carries out the program's bytes as a VT100 does,
for the few sequences the program sends: text, carriage return, line feed,
the next line (ESC E), the cursor's moves (ESC [ row ; column H), the clear
(ESC [ 2 J), and the cursor's save and restore (ESC 7, ESC 8). strict: any
other sequence or control character fails the test; otherwise it is passed
over, as for the shell's own bytes on the same terminal."""


class Screen:
    def __init__(self, columns=80, rows=25, strict=True):
        self.columns, self.rows, self.strict = columns, rows, strict
        self.cells = [[" "] * columns for _ in range(rows)]
        self.column, self.row = 1, 1
        self.saved = (1, 1)
        self.pending = b""
        # Each time the cursor came back below the clock rows (column 1,
        # row 3) from a row it wrote: the end of a pass, or of its row 2.
        self.rests = []
        self.rest_offsets = []  # how many bytes had been fed at each rest
        self.fed = 0
        self.touched = 0  # the lowest row written since the last rest
        self.display = False  # the display's clear seen: the banner is no pass

    def lines(self):
        return ["".join(line).rstrip() for line in self.cells]

    def line_feed(self):
        if self.row < self.rows:
            self.row += 1
        else:
            self.cells.pop(0)
            self.cells.append([" "] * self.columns)

    def put(self, character):
        self.cells[self.row - 1][self.column - 1] = character
        self.touched = max(self.touched, self.row)
        self.column += 1
        # At the right edge the cursor goes at once to the next row.
        if self.column > self.columns:
            self.column = 1
            self.line_feed()

    def unknown(self, what):
        if self.strict:
            raise AssertionError("a sequence the program never sends: %r" % what)

    def sequence(self, bytes_):
        if bytes_ == b"\x1b7":
            self.saved = (self.column, self.row)
        elif bytes_ == b"\x1b8":
            self.column, self.row = self.saved
        elif bytes_ == b"\x1bE":
            self.column = 1
            self.line_feed()
        elif bytes_ == b"\x1b[2J":
            self.cells = [[" "] * self.columns for _ in range(self.rows)]
            self.display = True
            self.touched = 0
        elif bytes_.endswith(b"H") and bytes_.startswith(b"\x1b["):
            numbers = [int(part) if part else 0 for part in bytes_[2:-1].split(b";")] + [0, 0]
            self.row = min(max(numbers[0], 1), self.rows)
            self.column = min(max(numbers[1], 1), self.columns)
        else:
            self.unknown(bytes_)

    def feed(self, data):
        for byte in data:
            self.fed += 1
            character = bytes([byte])
            if self.pending and byte == 0x1b:
                self.pending = character  # a sequence cut short: a new one begins
                continue
            if self.pending:
                self.pending += character
                if self.pending[1:2] == b"[":
                    ended = len(self.pending) > 2 and not 0x30 <= byte <= 0x3f
                else:
                    ended = len(self.pending) == 2
                if ended:
                    pending, self.pending = self.pending, b""
                    self.sequence(pending)
                    self.note_rest()
                continue
            if character == b"\x1b":
                self.pending = character
            elif character == b"\r":
                self.column = 1
            elif character == b"\n":
                self.line_feed()
                self.note_rest()
            elif byte >= 0x20 and byte != 0x7f:
                self.put(character.decode("latin-1"))
            elif character not in (b"\x07", b"\x08") or self.strict:
                self.unknown(character)

    def note_rest(self):
        if (self.column, self.row) == (1, 3) and self.touched and self.display:
            self.rests.append(self.lines()[:3])
            self.rest_offsets.append(self.fed)
            self.touched = 0


def replay(output, columns=80, rows=25, line_feed_returns=False, strict=True):
    """The screen once output is carried out. line_feed_returns: the
    terminal's line feed also returns the carriage, as one that the
    program's output modes (ONLCR) have already turned into both."""
    screen = Screen(columns, rows, strict)
    screen.feed(output.replace(b"\n", b"\r\n") if line_feed_returns else output)
    return screen


def pass_sends(display, columns=80, rows=25):
    """The bytes of each pass of a display's output (from its clear on):
    from where the cursor last came to rest below the rows to where it
    comes to rest again."""
    screen = Screen(columns, rows)
    screen.feed(display)
    starts = [0] + screen.rest_offsets[:-1]
    return [display[start:end] for start, end in zip(starts, screen.rest_offsets)]


class PassCount:
    """The passes shown so far in a run's growing output: each time the
    rows were written and the cursor came back below them. A pass that
    changes both rows counts twice, one that changes neither not at all."""

    def __init__(self, strict=False):
        self.screen = Screen(strict=strict)
        self.fed = 0

    def __call__(self, output):
        self.screen.feed(output[self.fed:])
        self.fed = len(output)
        return len(self.screen.rests)


def at_rest(output):
    """Whether output leaves the cursor below the clock rows, column 1 of
    row 3, where a pass ends, with no sequence begun and not ended."""
    screen = replay(output, strict=False)
    return (screen.column, screen.row) == (1, 3) and not screen.pending


def passes_in(display):
    """How many passes a piece of a display's output shows (from a clear of
    the display on)."""
    screen = Screen(strict=False)
    screen.display = True
    screen.feed(display)
    return len(screen.rests)
