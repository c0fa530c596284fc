// The console's whole state: the screen cells, the console window, the
// cursor, the attributes and what the speaker was asked to do, in one record
// that the console's operations (console.cpp) work on, the renderers read
// and the tests build and inspect.
#pragma once

#include <cstddef>
#include <cstdint>

#include <daycount/platform/console.h>

// What the speaker was asked to do, in order, for tests to read.
struct dc_speaker_event {
    enum kind_t : uint8_t { tone, delay, off, bell } kind;
    int value;  // hertz for tone, milliseconds for delay, else 0
    bool operator==(const dc_speaker_event&) const = default;
};

// The speaker's events: size() counts them all, back() is the latest, and
// begin()-end() are the first `capacity` of them (a run makes a handful).
// Fixed storage, so the console needs no start-up work and no destructor.
struct dc_speaker_record {
    static constexpr size_t capacity = 64;
    dc_speaker_event kept[capacity];
    dc_speaker_event latest;
    size_t count;

    void push_back(dc_speaker_event event)
    {
        if (count < capacity)
            kept[count] = event;
        latest = event;
        ++count;
    }
    void clear() { count = 0; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const dc_speaker_event& back() const { return latest; }
    const dc_speaker_event* begin() const { return kept; }
    const dc_speaker_event* end() const { return kept + (count < capacity ? count : capacity); }
};

struct dc_console_state {
    dc_cell screen[con_screen_height][con_screen_width];
    uint8_t win_left, win_top, win_right, win_bottom;
    uint8_t cur_x, cur_y;  // relative
    uint8_t attribute, normal_attribute;
    dc_cursor_shape shape;
    dc_speaker_record speaker;
};

extern dc_console_state dc_console;

// The initial console: blanks in 0x07, the whole screen as the console
// window, the cursor at (1, 1), the normal cursor, an empty speaker record.
constexpr dc_console_state dc_initial_console()
{
    dc_console_state c{};
    for (auto& row : c.screen)
        for (auto& each : row)
            each = dc_cell{' ', 0x07};
    c.win_left = 1;
    c.win_top = 1;
    c.win_right = con_screen_width;
    c.win_bottom = con_screen_height;
    c.cur_x = 1;
    c.cur_y = 1;
    c.attribute = 0x07;
    c.normal_attribute = 0x07;
    c.shape = dc_cursor_shape::normal;
    return c;
}

// For tests (defined in the test-only library, test_hooks.cpp): back to the
// initial console, wrap step 1, the default key source with nothing
// pending.
void console_reset();
