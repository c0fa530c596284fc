"""The screen readers of the DOS checks: a saved DOS screen, escape
sequences in the Linux build's two forms (its ansi output and a tmux
capture), and the Linux build's own screens read back both ways, which
must agree cell for cell.

    screen_cells_test.py --daycount build/release/daycount --work DIR"""

import argparse
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import linux_screens  # noqa: E402
import screen_cells  # noqa: E402
from screen_cells import COLUMNS, ROWS  # noqa: E402


class Dump(unittest.TestCase):
    def test_cells_and_cursor(self):
        data = bytearray(b"\x20\x07" * COLUMNS * ROWS + bytes([21, 0, 6, 7]))
        for row, column, ch, attribute in [(0, 0, ord("A"), 0x1F), (24, 79, 0xC9, 0x4E), (12, 40, 0x00, 0x70)]:
            at = (row * COLUMNS + column) * 2
            data[at:at + 2] = bytes([ch, attribute])
        screen = screen_cells.read_dump(bytes(data))
        self.assertEqual(screen.cell(0, 0), (ord("A"), 0x1F))
        self.assertEqual(screen.cell(24, 79), (0xC9, 0x4E))
        self.assertEqual(screen.text(24, 78), " ╔")
        self.assertEqual(screen.attributes(12, 39, 13, 42), "077007")
        self.assertEqual((screen.cursor, screen.cursor_lines), ((21, 0), (6, 7)))

    def test_wrong_size(self):
        with self.assertRaises(ValueError):
            screen_cells.read_dump(b"\x20\x07" * COLUMNS * ROWS)

    def test_blank_bytes_are_one_blank(self):
        a, b = screen_cells.Screen.blank(), screen_cells.Screen.blank()
        a.cells[3][4] = (0x00, 0x07)
        b.cells[3][5] = (0xFF, 0x07)
        self.assertEqual(a.differences(b), [])
        b.cells[3][6] = (0x20, 0x17)
        self.assertEqual(a.differences(b), [(3, 6, (0x20, 0x07), (0x20, 0x17))])


class Ansi(unittest.TestCase):
    def test_attributes(self):
        for sgr, attribute in [
            ("\x1b[m", 0x07),
            ("\x1b[0;97;44m", 0x1F),        # white on blue, as the ansi renderer writes it
            ("\x1b[0;93;44m", 0x1E),        # yellow
            ("\x1b[0;90;40m", 0x08),        # the shadow's dark grey
            ("\x1b[0;31;46m", 0x34),        # red on cyan: the two colour orders
            ("\x1b[0;33;45;5m", 0xD6),      # brown on magenta, blinking
            ("\x1b[0;5m", 0x87),
            ("\x1b[97m\x1b[44m", 0x1F),     # tmux's form
            ("\x1b[1;34m", 0x09),           # bold for bright
            ("\x1b[0;97;44m\x1b[39m\x1b[49m", 0x07),
        ]:
            with self.subTest(sgr=sgr):
                screen = screen_cells.screen_from_ansi("  " + sgr + "x")
                self.assertEqual(screen.cell(0, 2), (ord("x"), attribute))
                self.assertEqual(screen.cell(0, 1), (0x20, 0x07))
                self.assertEqual(screen.cell(0, 3), (0x20, 0x07))

    def test_every_glyph_comes_back_as_its_byte(self):
        glyphs = [b for b in range(256) if b not in screen_cells.BLANKS]
        text = "\n".join("".join(screen_cells.GLYPHS[b] for b in glyphs[at:at + COLUMNS])
                         for at in range(0, len(glyphs), COLUMNS))
        screen = screen_cells.screen_from_ansi(text)
        read = [screen.cell(i // COLUMNS, i % COLUMNS)[0] for i in range(len(glyphs))]
        self.assertEqual(read, glyphs)

    def test_lines_start_afresh_unless_continued(self):
        text = "\x1b[0;97;44mA\nB"
        self.assertEqual(screen_cells.screen_from_ansi(text).cell(1, 0), (ord("B"), 0x07))
        self.assertEqual(screen_cells.screen_from_ansi(text, continue_attribute=True).cell(1, 0), (ord("B"), 0x1F))

    def test_refused(self):
        for text in ["\x1b[2;3Hx", "x" * 81, "\n" * 26 + "x", "\x1b[7mx", "€"]:
            with self.subTest(text=text[:12]):
                with self.assertRaises(ValueError):
                    screen_cells.screen_from_ansi(text)


class LinuxScreens(unittest.TestCase):
    """The result window of `daycount 12-25-95` and the clock warning, read
    from the ansi output, equal the same runs' text output (characters)
    and a tmux pane's screen (characters and attributes)."""

    options = None
    # name, arguments, clock, the window's attribute
    runs = [("result", ["12-25-95"], "1995-12-25 10:00:00", 0x1F),
            ("clock warning", [], "1980-01-01 10:00:00", 0x4F)]

    def setUp(self):
        missing = linux_screens.faketime_missing()
        if missing:
            self.skipTest(missing)
        self.work = os.path.join(self.options.work, self.id().rsplit(".", 1)[-1])
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.env = dict(os.environ, GTPATH=self.work, TZ="UTC")

    def test_ansi_against_text(self):
        for name, arguments, clock, window in self.runs:
            with self.subTest(run=name):
                status, ansi, _ = linux_screens.run_final_screen(self.options.daycount, arguments, clock, self.env)
                self.assertEqual(status, 0)
                _, text, _ = linux_screens.run_final_screen(self.options.daycount, arguments, clock, self.env,
                                                            console="text")
                self.assertEqual(ansi.picture(), text.picture())
                self.assertEqual(ansi.cell(4, 24), (0xC9, window))  # the frame's top left corner

    def test_ansi_against_tmux(self):
        missing = linux_screens.tmux_missing()
        if missing:
            self.skipTest(missing)
        for name, arguments, clock, _ in self.runs:
            with self.subTest(run=name):
                _, ansi, _ = linux_screens.run_final_screen(self.options.daycount, arguments, clock, self.env)
                pane = linux_screens.TmuxPane()
                try:
                    status = pane.run_to_end(self.options.daycount, arguments, clock,
                                             {"GTPATH": self.work, "TZ": "UTC"})
                    live = pane.screen()
                finally:
                    pane.close()
                self.assertEqual(status, 0)
                self.assertEqual(live.differences(ansi), [],
                                 screen_cells.format_differences(live.differences(ansi)))
                self.assertIsNotNone(live.cursor)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--daycount", required=True)
    parser.add_argument("--work", required=True)
    options, rest = parser.parse_known_args()
    LinuxScreens.options = options
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
