// The bytes each renderer sends, built from the console model without any
// I/O: the tty renderer's diff of one flush against what the terminal shows,
// and the final screens of the text and ansi renderers.  console_render.cpp writes
// them to a file descriptor; tests compare them byte for byte.
#pragma once

#include <cstddef>
#include <string_view>

#include <daycount/platform/console.h>

#include "platform/core/console_state.h"

// The terminal modes the renderer changes, as a set: what turns each on and
// what undoes it, in one table.  A change of modes is the difference of two
// sets, sent in the table's order; undoing them goes in the reverse order.
inline constexpr unsigned tty_mode_wrap_off = 1;          // autowrap off
inline constexpr unsigned tty_mode_colours = 2;           // a look of ours drawn (each look's SGR turns it on)
inline constexpr unsigned tty_mode_block_cursor = 4;      // DECSCUSR block (else the terminal's own shape)
inline constexpr unsigned tty_mode_cursor_hidden = 8;
inline constexpr unsigned tty_mode_alternate_screen = 16; // xterm's alternate screen, cleared as it comes up
struct tty_mode_bytes {
    unsigned mode;
    std::string_view set, reset;
};
inline constexpr tty_mode_bytes tty_modes[] = {
    {tty_mode_wrap_off, "\x1b[?7l", "\x1b[?7h"},
    {tty_mode_colours, "", "\x1b[m"},
    {tty_mode_block_cursor, "\x1b[2 q", "\x1b[0 q"},
    {tty_mode_cursor_hidden, "\x1b[?25l", "\x1b[?25h"},
    {tty_mode_alternate_screen, "\x1b[?1049h", "\x1b[?1049l"},
};
// Appends to out what brings the terminal from the modes `from` to the
// modes `to`; returns the count (at most tty_modes_capacity).
size_t tty_change_modes(unsigned from, unsigned to, char* out);
// Appends what undoes `modes`; returns the count.
size_t tty_reset_modes(unsigned modes, char* out);
inline constexpr size_t tty_modes_capacity = 40;

// What the terminal shows, as far as the tty renderer knows.
struct tty_view {
    dc_cell shown[con_screen_height][con_screen_width];
    // The top-left area whose cells `shown` holds; cells outside it are
    // unknown and are drawn whatever they hold.
    int known_rows = 0, known_columns = 0;
    int row = 0, column = 0;  // the terminal's cursor, 1-based; 0: unknown
    int rows = 0, columns = 0;  // the terminal's size at the last flush
    int attribute = -1;       // the look the terminal draws in (see tty_reverse); -1: unknown
    unsigned modes = 0;       // the tty_modes it is in: wrap off, block, cursor hidden
    bool attribute_set = false;  // SGR ever sent: the end must reset it
    bool line_set = false;    // the VT100 line-drawing set is in use (only inside a flush)
};

// A look is a PC attribute, plus this bit for reverse video (the solid
// blocks of the 7-bit rule, platform/posix/seven_bit_glyphs.h).
inline constexpr int tty_reverse = 0x100;

struct tty_flush {
    int rows = con_screen_height, columns = con_screen_width;  // terminal size
    bool colour = true;   // false under NO_COLOR: no SGR at all
    bool clear = false;   // the whole screen was cleared since the last flush
    bool bell = false;    // a tone was struck since the last flush
    bool final = false;   // the last flush: the cursor goes below the drawing (see tty_render)
    bool seven_bit = false;  // the locale is not UTF-8: the 7-bit rule's cells
};

// The most bytes one tty flush can take: per cell at most a cursor move
// (8), an SGR (14), a switch of character set (3) and a glyph (3), plus the
// modes before and after.
inline constexpr size_t tty_flush_capacity = con_screen_width * con_screen_height * 28 + 256;

// Appends to out (room for tty_flush_capacity bytes) what brings the
// terminal from `view` to `model` and updates `view`; returns the count.
// The final flush leaves the terminal's cursor where the console's is when
// the terminal has that cell and nothing is drawn on its row or below it,
// else on column 1 of the row below the lowest row drawn (the terminal's
// last row scrolled up by a line feed when that is the lowest), so that
// what follows the run lands below the drawing.
size_t tty_render(tty_view& view, const dc_console_state& model, const tty_flush& flush, char* out);

// The SGR sequence that selects a look, as the tty and ansi renderers send
// it; returns its length (at most 14).  Attribute 0x07 is the terminal's
// default colours (a bare reset), so the screen outside windows follows the
// user's own theme; every other attribute is reset and then given both
// colours; tty_reverse adds reverse video.
size_t sgr_for(int look, char* out);

// The lowest row the terminal shows something on (a glyph, or a background
// other than the default one when drawing in colour), as far as view knows;
// 0 when it shows nothing there, -1 when it knows no row.
int tty_lowest_drawn_row(const tty_view& view, bool colour);

// Whether the locale's character set is UTF-8: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty decides, by the codeset after
// its dot ("en_US.UTF-8", "C.utf8"); none set is the C locale, ASCII.
bool tty_locale_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// The final screen as UTF-8 text: trailing blanks of each row and trailing
// blank rows dropped, each row ending in a newline.  The bytes stay valid
// until the next final screen is built.
std::string_view render_text(const dc_console_state& model);

// The final screen with SGR colours, one line per row, each line ending in
// the default colours; trailing default blanks and blank rows dropped.
std::string_view render_ansi(const dc_console_state& model);
