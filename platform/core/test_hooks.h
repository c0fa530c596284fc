// What the tests (and the project's benchmarks and fuzz targets) reach
// behind the console and the system services: the console's whole state,
// its reset, a replaceable wall clock, a heap limit, the deferred error lines
// and a hook in place of ending the process.  Not installed: programs that
// use the kit have no need of it.
//
// The hooks (the functions below) are defined in the test-only library
// daycount_test_hooks (platform/core/test_hooks.cpp), which neither the
// program nor the shipped libraries hold.  They act on the state at the end
// of this header, which each part of the platform reads for itself; in a
// program it keeps its start values.
#pragma once

#include <cstddef>
#include <cstdint>

#include <daycount/platform/console.h>
#include <daycount/platform/system.h>

// ---- console --------------------------------------------------------------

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

// The whole console state: one record, reset by console_reset().
struct dc_console_state {
    dc_cell screen[con_screen_height][con_screen_width];
    uint8_t win_left, win_top, win_right, win_bottom;
    uint8_t cur_x, cur_y;  // relative
    uint8_t attribute, normal_attribute;
    dc_cursor_shape shape;
    dc_speaker_record speaker;
};

extern dc_console_state dc_console;

// The console at the start: blanks in 0x07, the whole screen as the console
// window, the cursor at (1, 1), the normal cursor shape.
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

// Back to the initial console: blanks in 0x07, whole-screen window, cursor at
// (1, 1), wrap step 1, normal cursor, empty speaker record, scripted keys off.
void console_reset();

// ---- clock ----------------------------------------------------------------

// The host's local wall clock, as the clock services read it.
struct dc_wall_clock {
    int year, month, day;  // full year, 1-12, 1-31
    int hours, minutes, seconds;
};
using dc_wall_clock_source = dc_wall_clock (*)();
// Tests replace the host clock; nullptr puts the host clock back.  Either
// way the process's date offset is cleared.
void sys_set_wall_clock(dc_wall_clock_source source);

// ---- files --------------------------------------------------------------

// Tests: false makes text files use named temporaries, as on a file system
// without O_TMPFILE; true (the start) lets them use unnamed ones again.
void file_set_unnamed_temporaries(bool allowed);

// Tests: fixed points of a text file's write, where a hook may act (raise a
// signal, say) as if something outside had struck there.
enum class dc_file_point {
    created,              // file_create is done: the temporary (or the old file) is open
    rewritten_in_place,   // the new bytes are over the old, the old tail still after them
    named_before_rename,  // the temporary stands under its name, about to be renamed
};
using dc_file_point_hook = void (*)(dc_file_point point);
// nullptr: no hook (the start).
void file_set_point_hook(dc_file_point_hook hook);

// ---- heap and exit --------------------------------------------------------

// Tests: the most bytes the heap may hand out at once (SIZE_MAX: no limit).
void mem_set_limit(size_t bytes);
size_t mem_in_use();
// Tests: the lines reported and not yet printed.
const char* sys_reported();
// Tests: called with the status in place of ending the process; it must not
// return (it throws).  nullptr restores the real end.  Also forgets every
// registered exit routine.
using dc_exit_hook = void (*)(int status);
void sys_set_exit_hook(dc_exit_hook hook);

// ---- what the hooks reach --------------------------------------------------

// clock.cpp: the wall clock in place of the host's (nullptr: the host's),
// and the days sys_set_date moved the date by.
extern dc_wall_clock_source dc_clock_source;
extern int64_t dc_date_offset_days;
// files.cpp: whether text files may use unnamed temporaries, and the hook
// of their fixed points (nullptr: none).
extern bool dc_unnamed_temporaries;
extern dc_file_point_hook dc_file_point_reached;
// heap.cpp: the most bytes the heap hands out, and the bytes handed out.
extern size_t dc_heap_limit;
extern size_t dc_heap_in_use;
// process.cpp: what the end of the run calls in place of ending the process
// (nullptr: none), the exit routines registered, and the lines reported and
// not yet printed.
extern dc_exit_hook dc_run_end_hook;
extern int dc_exit_routine_count;
inline constexpr size_t dc_report_capacity = 512;
extern char dc_report[dc_report_capacity];
extern size_t dc_report_length;
