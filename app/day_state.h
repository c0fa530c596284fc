// The day-count utility: its one global record and its operations.
#pragma once

#include <cstdint>

#include "platform/system.h"

struct day_state {
    int32_t netmail_day;
    sys_date new_date;
    sys_date saved_date;
    local_time* local_now;
    char* host_dir;  // GTPATH, upper case, ending in a backslash
    char* host_dir_as_written;  // the same in GTPATH's own case (in host_dir's
                                // block): the file lookups go by it
    bool date_refused;  // the date service refused a given or typed date
};

extern day_state the_day;

inline constexpr int day_variable_size = 30;  // 29 characters and a terminator

// Exit statuses beyond 0 (done) and 1 (GTPATH unset, out of memory).
inline constexpr int exit_bad_command_line = 2;
inline constexpr int exit_batch_not_written = 3;

// --help, -h, -?, /? and --version (any case): prints usage or the version
// on standard output, sets status and returns true; else returns false.
bool daycount_info_argument(int argc, char** argv, int& status);

// The whole run; returns the exit status.
int daycount_main(int argc, char** argv);

void restore_at_exit();
void resolve_host_dir();
void compute_netmail_day();

// The netmail day of a local date: days from 1 January 1987.
int32_t netmail_day_of(const local_time& t);

void enter_date();
// Puts a date given as month, day and two-digit year (below 87: 2000-2086)
// on the clock, as new_date, after reading saved_date again.
void put_date_on_clock(int month, int day, int year);
int check_echo_age(const char* argument);
// Writes SETQUORB.BAT into the host directory (host_dir_as_written, else
// host_dir) with netmail_day; argument 0 null or empty names the program
// "daycount".  Returns 0, or exit_batch_not_written after reporting
// (sys_report) one line that names the file and the reason.
int write_day_batch(const char* program_path, const char* variable_name);
// Whether a /SE: variable name may go into the batch file: 1 to 29
// characters, letters, digits and $ _ # @ - . ! ~ only.
bool day_variable_name_ok(const char* name);

struct text_window;
// The utility's windows stay on the screen when the run ends; this releases
// a shown window's buffers without taking it off the screen.
void leave_on_screen(text_window& win);

// The version mark "V" "2.0" and a maker's mark on the bottom frame row of
// a window made on the utility's 32 x 7 body.
void put_marks(text_window& win, int16_t bg, int16_t version_fg, const char* maker);

// Tests: the record and the utility's statics back to their start.
void day_state_reset();
