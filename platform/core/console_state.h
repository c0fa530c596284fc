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

// Back to the initial console: blanks in 0x07, whole-screen window, cursor at
// (1, 1), wrap step 1, normal cursor, empty speaker record, the default key
// source with nothing pending.
void console_reset();
