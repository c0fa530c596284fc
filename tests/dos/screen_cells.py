"""Screens as 80 x 25 cells of (character byte, attribute), from the two
sides of the DOS checks: a screen the DOS runner saved (B800:0000 and the
cursor), and the Linux build's screen as escape sequences and UTF-8 text
(its `DAYCOUNT_CONSOLE=ansi` output, or a tmux capture with -e), read back
into code page 437 and PC attributes."""

import codecs
import re

COLUMNS, ROWS = 80, 25
DUMP_BYTES = COLUMNS * ROWS * 2 + 4
DEFAULT = 0x07  # light grey on black
BLANKS = (0x00, 0x20, 0xFF)  # all three show as an empty cell

# What each CP437 byte shows.  Python's cp437 codec gives 20h-7Eh and
# 80h-FEh; the PC shows glyphs for the control bytes and 7Fh too.
_CONTROL_GLYPHS = (" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")
GLYPHS = [
    _CONTROL_GLYPHS[b] if b < 0x20 else
    "⌂" if b == 0x7F else
    " " if b == 0xFF else
    codecs.decode(bytes([b]), "cp437")
    for b in range(256)
]
# Back from a glyph: the blank is the space; every other glyph is one byte's.
_BYTE_OF = {g: b for b, g in reversed(list(enumerate(GLYPHS)))}
_BYTE_OF[" "] = 0x20

# SGR colour n (30 + n, 40 + n) is PC colour _PC_COLOUR[n]: the two orders
# differ in bits 0 and 2.
_PC_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7]


class Screen:
    """80 x 25 cells, each (character byte, attribute); the cursor as
    (row, column) from 0, and its start and end lines, where known."""

    def __init__(self, cells, cursor=None, cursor_lines=None):
        assert len(cells) == ROWS and all(len(r) == COLUMNS for r in cells)
        self.cells = cells
        self.cursor = cursor
        self.cursor_lines = cursor_lines

    @classmethod
    def blank(cls):
        return cls([[(0x20, DEFAULT)] * COLUMNS for _ in range(ROWS)])

    def cell(self, row, column):
        return self.cells[row][column]

    def text(self, row, left=0, right=COLUMNS):
        """The glyphs of a row from `left` up to `right`."""
        return "".join(GLYPHS[c] for c, _ in self.cells[row][left:right])

    def rows(self, top=0, left=0, bottom=ROWS, right=COLUMNS):
        """The glyphs of a rectangle, a line a row, trailing blanks kept."""
        return "\n".join(self.text(r, left, right) for r in range(top, bottom))

    def attributes(self, top=0, left=0, bottom=ROWS, right=COLUMNS):
        """The attributes of a rectangle as two hex digits a cell."""
        return "\n".join("".join("%02X" % a for _, a in self.cells[r][left:right])
                         for r in range(top, bottom))

    def picture(self):
        """The whole screen's text with trailing blanks and rows dropped."""
        lines = [self.text(r).rstrip(" ") for r in range(ROWS)]
        while lines and not lines[-1]:
            lines.pop()
        return "\n".join(lines)

    def differences(self, other):
        """(row, column, mine, theirs) for each cell that differs; the blank
        bytes 00h, 20h and FFh count as one character."""
        out = []
        for r in range(ROWS):
            for c in range(COLUMNS):
                a, b = self.cells[r][c], other.cells[r][c]
                if a[1] != b[1] or (a[0] != b[0] and not (a[0] in BLANKS and b[0] in BLANKS)):
                    out.append((r, c, a, b))
        return out


def read_dump(data):
    """A screen the runner saved: 4,000 bytes of character and attribute,
    then the cursor's row, column, start line and end line."""
    if len(data) != DUMP_BYTES:
        raise ValueError("a saved screen has %d bytes, not %d" % (len(data), DUMP_BYTES))
    cells = [[(data[(r * COLUMNS + c) * 2], data[(r * COLUMNS + c) * 2 + 1])
              for c in range(COLUMNS)] for r in range(ROWS)]
    tail = data[COLUMNS * ROWS * 2:]
    return Screen(cells, cursor=(tail[0], tail[1]), cursor_lines=(tail[2], tail[3]))


_SGR = re.compile(r"\x1b\[([0-9;]*)m")


def _apply_sgr(attribute, parameters):
    """The attribute after one SGR sequence (an empty list is a reset)."""
    for p in parameters or [0]:
        if p == 0:
            attribute = DEFAULT
        elif p == 1:
            attribute |= 0x08
        elif p == 22:
            attribute &= ~0x08
        elif p == 5:
            attribute |= 0x80
        elif p == 25:
            attribute &= ~0x80
        elif 30 <= p <= 37:
            attribute = (attribute & 0xF8) | _PC_COLOUR[p - 30]
        elif 90 <= p <= 97:
            attribute = (attribute & 0xF0) | 0x08 | _PC_COLOUR[p - 90]
        elif p == 39:
            attribute = (attribute & 0xF0) | DEFAULT
        elif 40 <= p <= 47:
            attribute = (attribute & 0x8F) | _PC_COLOUR[p - 40] << 4
        elif p == 49:
            attribute &= 0x8F
        else:
            raise ValueError("SGR %d has no PC attribute" % p)
    return attribute


def screen_from_ansi(data, continue_attribute=False):
    """The Linux build's screen from its escape-sequence text: a line a
    row from the top, SGR sequences for the attributes, UTF-8 glyphs of
    CP437; cells not written are blanks in the default attribute.  A tmux
    capture carries the attribute from one line to the next
    (continue_attribute); the `ansi` renderer starts each line afresh."""
    text = data.decode("utf-8") if isinstance(data, bytes) else data
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if len(lines) > ROWS:
        raise ValueError("%d lines: more than a screen's %d rows" % (len(lines), ROWS))
    screen = Screen.blank()
    attribute = DEFAULT
    for r, line in enumerate(lines):
        if not continue_attribute:
            attribute = DEFAULT
        column, at = 0, 0
        while at < len(line):
            m = _SGR.match(line, at)
            if m:
                parameters = [int(p) if p else 0 for p in m.group(1).split(";")] if m.group(1) else []
                attribute = _apply_sgr(attribute, parameters)
                at = m.end()
                continue
            glyph = line[at]
            if glyph == "\x1b":
                raise ValueError("row %d: an escape sequence other than SGR: %r" % (r, line[at:at + 8]))
            if glyph not in _BYTE_OF:
                raise ValueError("row %d: %r is no CP437 glyph" % (r, glyph))
            if column >= COLUMNS:
                raise ValueError("row %d is wider than %d columns" % (r, COLUMNS))
            screen.cells[r][column] = (_BYTE_OF[glyph], attribute)
            column += 1
            at += 1
    return screen


def format_differences(differences, limit=20):
    """The first differences, a line each, for a failing check's message."""
    lines = ["row %d column %d: %r %02X against %r %02X" % (r + 1, c + 1, GLYPHS[a[0]], a[1], GLYPHS[b[0]], b[1])
             for r, c, a, b in differences[:limit]]
    if len(differences) > limit:
        lines.append("... %d more" % (len(differences) - limit))
    return "\n".join(lines)
