// The bytes each renderer sends, built from the console model without any
// I/O: the tty renderer's diff of one flush against what the terminal shows,
// and the final screens of the text and ansi renderers.  console_render.cpp writes
// them to a file descriptor; tests compare them byte for byte.
#pragma once

#include <array>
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
inline constexpr unsigned tty_mode_alternate_screen = 16; // the alternate screen, cleared as it comes up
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
inline constexpr size_t tty_mode_count = std::size(tty_modes);

// What the terminal can do, as far as the renderer's choice of bytes goes.
// The defaults are the built-in ones, kept where TERM has no terminfo entry
// (platform/posix/terminfo.h reads one): sixteen colours, the modes as
// tty_modes gives them (xterm's alternate screen and cursor visibility), the
// VT100 line-drawing set, no REP and no scrolling region.  An empty sequence:
// the terminal has none.
struct tty_caps {
    // 16 or more: bright foregrounds as SGR 90-97; 8-15: as bold with 30-37;
    // below 8 (monochrome): a background other than black as reverse video,
    // a bright foreground as bold.
    int colours = 16;
    // tty_modes as this terminal takes them: the alternate screen and cursor
    // visibility from terminfo (smcup and rmcup, civis and cnorm); a mode
    // whose set bytes are empty is one the terminal does not have, and is
    // never turned on.
    std::array<tty_mode_bytes, tty_mode_count> modes = std::to_array(tty_modes);
    // The line-drawing set: enabled once (G1 designated), then switched in
    // and out; line_map gives the terminal's byte for each VT100 one (0: the
    // terminal has no such glyph, and an ASCII look-alike stands in).
    std::string_view line_enable = "", line_on = "\x1b(0", line_off = "\x1b(B";
    std::array<char, 128> line_map = [] {
        std::array<char, 128> map{};
        for (char c : std::string_view("`afgjklmnopqrstuvwxyz{|}~"))
            map[static_cast<unsigned char>(c)] = c;
        return map;
    }();
    bool rep = false;            // ECMA-48 REP: a glyph, then ESC [ n b repeats it n times
    bool scroll_region = false;  // DECSTBM, with `index` and `reverse_index` to scroll it
    std::string_view index = "\n", reverse_index = "\x1bM";
};
inline const tty_caps tty_builtin_caps{};

// Whether the terminal has a mode: it has bytes that turn it on (the
// colours, turned on by each look's SGR, it always has).
bool tty_has_mode(const tty_caps& caps, unsigned mode);
// Appends to out what brings the terminal from the modes `from` to the
// modes `to`; returns the count (at most tty_modes_capacity).
size_t tty_change_modes(unsigned from, unsigned to, char* out, const tty_caps& caps = tty_builtin_caps);
// Appends what undoes `modes`; returns the count.
size_t tty_reset_modes(unsigned modes, char* out, const tty_caps& caps = tty_builtin_caps);
inline constexpr size_t tty_modes_capacity = 64;  // terminfo strings are kept to 24 bytes each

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
    bool line_enabled = false;  // caps.line_enable sent
    bool blank_beyond = false;  // the columns right of the model's 80 are blank (cleared by us)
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
    const tty_caps* caps = &tty_builtin_caps;
};

// The most bytes one tty flush can take: per cell at most a cursor move
// (8), an SGR (16), a switch of character set (8) and a glyph (4), plus the
// modes before and after.
inline constexpr size_t tty_flush_capacity = con_screen_width * con_screen_height * 36 + 256;

// Appends to out (room for tty_flush_capacity bytes) what brings the
// terminal from `view` to `model` and updates `view`; returns the count.
// The final flush leaves the cursor where the model's is when that cell is
// on the terminal and below every row it shows something on; else at column
// 1 below the lowest such row, a new line scrolled in when that row is the
// terminal's last.
size_t tty_render(tty_view& view, const dc_console_state& model, const tty_flush& flush, char* out);

// The SGR sequence that selects a look, as the tty and ansi renderers send
// it, for a terminal of `colours` colours (tty_caps::colours); returns its
// length (at most 16).  Attribute 0x07 is the terminal's default colours (a
// bare reset), so the screen outside windows follows the user's own theme;
// every other attribute is reset and then given both colours (monochrome:
// reverse video and bold in their place); tty_reverse adds reverse video.
size_t sgr_for(int look, char* out, int colours = 16);

// The SGR that takes the terminal from look `from` (-1: unknown) to look
// `to`, which differ: from the default colours (all attributes off) without
// the leading reset; between two looks of the same blink, reverse video and
// bold, only the colours that change; else sgr_for's.  At most 16 bytes.
size_t sgr_change(int from, int to, char* out, int colours = 16);

// The lowest row the terminal shows something on (a glyph, or a background
// other than the default one when drawing in colour), as far as view knows;
// 0 when it shows nothing there, -1 when it knows no row.
int tty_lowest_drawn_row(const tty_view& view, bool colour);

// Where the cursor goes at the end of the run, by the rule of tty_render's
// final flush, on a terminal of `rows` rows and `columns` columns: the
// model's cursor (row, column), or column 1 of the row below `lowest`;
// scroll is set when that row is past the terminal's last.
void tty_end_cursor(int lowest, int rows, int columns, int& row, int& column, bool& scroll);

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
