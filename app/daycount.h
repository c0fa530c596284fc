// The utility's spine (daycount.cpp): the start-up, the dispatch on the
// first argument, the netmail day of the clock's date, the clock check and
// the result window, and what the windows of the utility share.
#pragma once

#include <cstdint>

#include <daycount/platform/system.h>

// The whole run; returns the exit status.
int daycount_main(int argc, char** argv);

// The exit routine: the clock's date and the cursor put back.
void restore_at_exit();
// GTPATH into host_dir; false, after saying why, when it is not set or
// there is no memory for it.
bool resolve_host_dir();
// The netmail day of the clock's date; false when the clock warning was
// shown instead (a clock never set), which ends the run.
bool compute_netmail_day();

// Puts a date given as month, day and two-digit year (below 87: 2000-2086)
// on the clock, as new_date, after reading saved_date again; date_refused
// tells whether the date service took it.
void put_date_on_clock(int month, int day, int year);
// The same with the full year.
void put_full_date_on_clock(int month, int day, int year);
// Which forms a date argument may take: the window's argument those of the
// DOS program, MM-DD-YY and MM-DD-YYYY (four year digits); the options for
// scripts also YYYY-MM-DD, as --date-of writes it.
enum class date_forms { window, script };
// A date argument put on the clock; false, after one message that says why
// (no date; outside the years the clock takes; no such day), when the date
// is refused.
bool put_date_argument_on_clock(const char* text, date_forms forms);
// Whether a clock reading stands on 1 January 1980, where a clock that was
// never set starts.
bool clock_never_set(const local_time& t);

struct text_window;
// The utility's windows stay on the screen when the run ends; this releases
// a shown window's buffers without taking it off the screen.
void leave_on_screen(text_window& win);

// Whether the terminal cannot show a shown window whole (the tty renderer
// on a smaller terminal).  note_cut keeps the result of such a window, as a
// line of text, for report_cut_windows, which says once on standard error
// what each one holds, so that a cut window loses nothing.  The status
// stays as it is.
bool window_cut(const text_window& win);
void note_cut(const text_window& win, const char* result);
void report_cut_windows();

// The version mark "V" "2.0" and a maker's mark on the bottom frame row of
// a window made on the utility's 32 x 7 body.
void put_marks(text_window& win, int16_t bg, int16_t version_fg, const char* maker);
