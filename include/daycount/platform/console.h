// The PC text console: an in-memory 80 x 25 screen of (CP437 character,
// attribute) cells with one console window, a cursor, a current attribute and
// a wrap step, plus the speaker.  Every operation works on the model only; a
// renderer (console_render.h) presents it on the terminal at flush points.
//
// Positions are 1-based: absolute screen columns and rows for the rectangle
// copies and the console window, relative to the console window for the
// cursor.  Colours are the PC's sixteen (0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 brown, 7 light grey, 8-15 their bright forms); an
// attribute is background (0-7) * 16 + foreground, bit 7 blinking.  Text is
// code page 437 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// What this header declares is the kit's interface: exported from its
// libraries, where everything else is hidden.
#pragma GCC visibility push(default)

inline constexpr int con_screen_width = 80;
inline constexpr int con_screen_height = 25;

// One screen cell: the character, then its attribute.
struct dc_cell {
    uint8_t ch;
    uint8_t attr;
    // (Written out, not defaulted: the header is C++17 as well.)
    bool operator==(const dc_cell& other) const { return ch == other.ch && attr == other.attr; }
    bool operator!=(const dc_cell& other) const { return !(*this == other); }
};
static_assert(sizeof(dc_cell) == 2);

// The console's state, as con_info fills it.  mode is 3 (80 x 25 colour).
struct console_info {
    uint8_t win_left, win_top, win_right, win_bottom;  // absolute, 1-based
    uint8_t attribute, normal_attribute, mode;
    uint8_t screen_height, screen_width;
    uint8_t cur_x, cur_y;  // relative to the console window, 1-based
};

enum class dc_cursor_shape : uint8_t { hidden = 0, block = 1, normal = 2 };
// The shapes con_cursor takes.
inline constexpr int con_cursor_hidden = 0;
inline constexpr int con_cursor_block = 1;
inline constexpr int con_cursor_normal = 2;

// Rows to move down when the cursor passes the window's right edge
// (0 keeps the row).  1 at start.
extern int16_t con_wrap_step;

// Makes left..right x top..bottom (absolute) the console window, where the
// cursor moves, writing wraps and scrolls and con_clear clears, and puts the
// cursor at its (1, 1).  A rectangle not on the screen changes nothing.
void con_window(int left, int top, int right, int bottom);
// Moves the cursor to column x, row y of the console window; a place
// outside the window is ignored.
void con_goto(int x, int y);
// Blanks the console window in the current attribute and puts the cursor at
// its (1, 1).
void con_clear();
// Blanks the cursor's row from the cursor to the window's right edge, in
// the current attribute; the cursor stays.
void con_clear_eol();
// Sets the current attribute's foreground to c, 0-15 (bit 7 of c sets the
// blink bit, else clears it).
void con_set_fg(int c);
// Sets the current attribute's background to c, 0-7.
void con_set_bg(int c);
// Writes text at the cursor in the current attribute, moving the cursor:
// 7 rings the bell, 8 moves left (not past the window's left edge), 10
// moves down, 13 to the left column; every other byte is drawn.  Past the
// right edge the cursor goes to the left column, con_wrap_step rows down;
// below the bottom row the window scrolls up one row.
void con_puts(const char* text);
// con_puts of the printf-style formatting of `format` and its values.
void con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Copies the absolute rectangle left..right x top..bottom into `cells`, row
// after row, whatever the console window.  Returns 1, or 0 when the
// rectangle is not on the screen (nothing copied).  The cursor stays.
int con_read_rect(int left, int top, int right, int bottom, dc_cell* cells);
// Copies `cells`, laid out as con_read_rect gives them, onto the absolute
// rectangle.  Returns 1, or 0 when the rectangle is not on the screen
// (nothing drawn).  The cursor stays.
int con_write_rect(int left, int top, int right, int bottom, const dc_cell* cells);
// Fills `info` with the console's window, attributes, screen size and the
// cursor's place in the window.
void con_info(console_info& info);
// The cursor's shape: con_cursor_hidden, _block or _normal; others ignored.
void con_cursor(int shape);

// Keys as con_get_key gives them: 0-255 for a byte, dc_key_extended + PC
// scan code for an extended key, dc_key_end_of_input when no key will ever
// come.
inline constexpr int dc_key_extended = 0x100;
inline constexpr int dc_key_escape = dc_key_extended + 1;  // a lone Esc (on a terminal: none within 50 ms)
inline constexpr int dc_key_home = dc_key_extended + 71;
inline constexpr int dc_key_up = dc_key_extended + 72;
inline constexpr int dc_key_page_up = dc_key_extended + 73;
inline constexpr int dc_key_left = dc_key_extended + 75;
inline constexpr int dc_key_right = dc_key_extended + 77;
inline constexpr int dc_key_end = dc_key_extended + 79;
inline constexpr int dc_key_down = dc_key_extended + 80;
inline constexpr int dc_key_page_down = dc_key_extended + 81;
inline constexpr int dc_key_end_of_input = -1;
// No key: the terminal changed its size while a key was awaited, and the
// screen has been drawn again in the new size (clipped, never wrapped).  A
// program that places things by the terminal's size places them again;
// con_read_line ignores it, as it ignores every extended key.
inline constexpr int dc_key_resize = dc_key_extended + 0x100;

// The next key, flushing the screen first.  Reads the installed key source
// (the terminal or standard input by default).  While it waits, a resize,
// or a return to the foreground after Ctrl-Z (the size may have changed
// meanwhile), redraws the screen and gives dc_key_resize.
int con_get_key();
// Installs `source`, called with `context`, as where con_get_key takes its
// keys (in the form above); nullptr puts back the default source.
using dc_key_source = int (*)(void* context);
void con_set_key_source(dc_key_source source, void* context);

// Line input into buffer: byte 0 the limit m, byte 1 receives the count, the
// text starts at byte 2.  Returns the text, or nullptr when input ended first.
// Keys are echoed at the cursor (at most m - 1 of them kept); Backspace and
// Left arrow take the last one back; Enter ends the line.
char* con_read_line(char* buffer);

// Sounds a tone: on a terminal the bell rings once, with the next flush.
// 18 hertz or less is no tone.
void spk_tone(int hertz);
// Waits, on a terminal only, after bringing the terminal up to date.
void spk_delay(int milliseconds);
// Ends the tone (a terminal's bell needs no ending).
void spk_off();

#pragma GCC visibility pop
