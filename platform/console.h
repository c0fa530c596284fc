// The PC text console: an in-memory 80 x 25 screen of (CP437 character,
// attribute) cells with one console window, a cursor, a current attribute and
// a wrap step, plus the speaker.  Every operation works on the model only; a
// renderer (console_render.h) presents it on the terminal at flush points.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int con_screen_width = 80;
inline constexpr int con_screen_height = 25;

// One screen cell: the character, then its attribute.
struct dc_cell {
    uint8_t ch;
    uint8_t attr;
    bool operator==(const dc_cell&) const = default;
};
static_assert(sizeof(dc_cell) == 2);

struct console_info {
    uint8_t win_left, win_top, win_right, win_bottom;  // absolute, 1-based
    uint8_t attribute, normal_attribute, mode;
    uint8_t screen_height, screen_width;
    uint8_t cur_x, cur_y;  // relative to the console window, 1-based
};

enum class dc_cursor_shape : uint8_t { hidden = 0, block = 1, normal = 2 };

// Rows to move down when the cursor passes the window's right edge
// (0 keeps the row).  1 at start.
extern int16_t con_wrap_step;

void con_window(int left, int top, int right, int bottom);
void con_goto(int x, int y);
void con_clear();
void con_clear_eol();
void con_set_fg(int c);
void con_set_bg(int c);
void con_puts(const char* text);
void con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int con_read_rect(int left, int top, int right, int bottom, dc_cell* cells);
int con_write_rect(int left, int top, int right, int bottom, const dc_cell* cells);
void con_info(console_info& info);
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
// (the terminal or standard input by default).  While it waits, a resize
// redraws the screen (and gives dc_key_resize), and a return to the
// foreground after Ctrl-Z redraws it and goes on waiting.
int con_get_key();
using dc_key_source = int (*)(void* context);
void con_set_key_source(dc_key_source source, void* context);

// Line input into buffer: byte 0 the limit m, byte 1 receives the count, the
// text starts at byte 2.  Returns the text, or nullptr when input ended first.
char* con_read_line(char* buffer);

void spk_tone(int hertz);
void spk_delay(int milliseconds);
void spk_off();
