// The seam between the platform's core and a back end.  The core (the
// console model, the clock's rules, the heap, the end of the run) reaches
// the system it runs on through these functions and the back end's renderer
// (console_render.h: con_flush, con_screen_cleared, con_close) alone, so
// that it builds unchanged for every back end; platform/posix/backend.cpp
// implements them on Linux.
#pragma once

#include <cstddef>

#include <daycount/platform/backend_limits.h>
#include <daycount/platform/console_render.h>

// ---- keys ------------------------------------------------------------------

// A key is about to be awaited from the back end's own source, before the
// screen is brought up to date for it: a source that needs taking (a
// terminal's input mode) is taken now, so that a run which reads keys draws
// only where it may read them (in the foreground).
void backend_await_key();
// The next key from the back end's own source (the keyboard, or standard
// input, or the terminal that con_keys_from_terminal found), as con_get_key
// gives it.  A change the screen must follow while it waits (a resize, a
// return to the foreground, where the size may have changed meanwhile) is
// drawn, and ends the wait with dc_key_resize.
int backend_read_key();
// Forgets the keys read ahead and an end of input already met.
void backend_forget_keys();

// ---- the wall clock ----------------------------------------------------------

// The host's local wall clock.
struct dc_wall_clock {
    int year, month, day;  // full year, 1-12, 1-31
    int hours, minutes, seconds;
};
dc_wall_clock backend_wall_clock();

// ---- the speaker -------------------------------------------------------------

// A tone of `hertz` (more than 18) until backend_tone_off; the bell (byte 7
// written to the console).
void backend_tone(int hertz);
void backend_tone_off();
void backend_bell();
// Waits `milliseconds` (more than 0) where the speaker's pauses are heard,
// the screen brought up to date first; elsewhere returns at once.
void backend_delay(int milliseconds);

// ---- the process -------------------------------------------------------------

// The value of environment variable `name`, or nullptr when it is not set.
const char* backend_getenv(const char* name);

// Standard output and standard error.
enum class dc_stream { output, error };
// Writes all of `bytes` to the stream, a write cut short by a signal taken
// up again: 0, or the errno value of the failure.
int backend_write(dc_stream stream, const char* bytes, size_t length);

// Abandons every text file still open (their temporaries removed).
void backend_close_files();
// Ends the process with `status`.
[[noreturn]] void backend_exit(int status);
