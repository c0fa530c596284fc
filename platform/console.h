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
struct cell {
    uint8_t ch;
    uint8_t attr;
    bool operator==(const cell&) const = default;
};
static_assert(sizeof(cell) == 2);

struct console_info {
    uint8_t win_left, win_top, win_right, win_bottom;  // absolute, 1-based
    uint8_t attribute, normal_attribute, mode;
    uint8_t screen_height, screen_width;
    uint8_t cur_x, cur_y;  // relative to the console window, 1-based
};

enum class cursor_shape : uint8_t { hidden = 0, block = 1, normal = 2 };

// What the speaker was asked to do, in order, for tests to read.
struct speaker_event {
    enum kind_t : uint8_t { tone, delay, off, bell } kind;
    int value;  // hertz for tone, milliseconds for delay, else 0
    bool operator==(const speaker_event&) const = default;
};

// The speaker's events: size() counts them all, back() is the latest, and
// begin()-end() are the first `capacity` of them (a run makes a handful).
// Fixed storage, so the console needs no start-up work and no destructor.
struct speaker_record {
    static constexpr size_t capacity = 64;
    speaker_event kept[capacity];
    speaker_event latest;
    size_t count;

    void push_back(speaker_event event)
    {
        if (count < capacity)
            kept[count] = event;
        latest = event;
        ++count;
    }
    void clear() { count = 0; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const speaker_event& back() const { return latest; }
    const speaker_event* begin() const { return kept; }
    const speaker_event* end() const { return kept + (count < capacity ? count : capacity); }
};

// The whole console state: one record, reset by console_reset().
struct console_state {
    cell screen[con_screen_height][con_screen_width];
    uint8_t win_left, win_top, win_right, win_bottom;
    uint8_t cur_x, cur_y;  // relative
    uint8_t attribute, normal_attribute;
    cursor_shape shape;
    speaker_record speaker;
};

extern console_state the_console;

// Rows to move down when the cursor passes the window's right edge
// (0 keeps the row).  1 at start.
extern int16_t con_wrap_step;

// Back to the initial console: blanks in 0x07, whole-screen window, cursor at
// (1, 1), wrap step 1, normal cursor, empty speaker record, scripted keys off.
void console_reset();

void con_window(int left, int top, int right, int bottom);
void con_goto(int x, int y);
void con_clear();
void con_clear_eol();
void con_set_fg(int c);
void con_set_bg(int c);
void con_puts(const char* text);
void con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int con_read_rect(int left, int top, int right, int bottom, cell* cells);
int con_write_rect(int left, int top, int right, int bottom, const cell* cells);
void con_info(console_info& info);
void con_cursor(int shape);

// Keys as con_get_key gives them: 0-255 for a byte, key_extended + scan code
// for an extended key, key_end_of_input when no key will ever come.
inline constexpr int key_extended = 0x100;
inline constexpr int key_left = key_extended + 75;
inline constexpr int key_end_of_input = -1;

// The next key, flushing the screen first.  Reads the installed key source
// (the terminal or standard input by default).
int con_get_key();
using key_source = int (*)(void* context);
void con_set_key_source(key_source source, void* context);

// Line input into buffer: byte 0 the limit m, byte 1 receives the count, the
// text starts at byte 2.  Returns the text, or nullptr when input ended first.
char* con_read_line(char* buffer);

void spk_tone(int hertz);
void spk_delay(int milliseconds);
void spk_off();
