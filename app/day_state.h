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
};

extern day_state the_day;

inline constexpr int day_variable_size = 30;  // 29 characters and a terminator

// Exit statuses beyond 0 (done) and 1 (GTPATH unset, out of memory).
inline constexpr int exit_bad_command_line = 2;
inline constexpr int exit_batch_not_written = 3;

// The whole run; returns the exit status.
int daycount_main(int argc, char** argv);

void restore_at_exit();
void resolve_host_dir();
void compute_netmail_day();

// The netmail day of a local date: days from 1 January 1987.
int32_t netmail_day_of(const local_time& t);

void enter_date();
int check_echo_age(const char* argument);
// Writes SETQUORB.BAT; returns 0, or exit_batch_not_written after one line
// on standard error.
int write_day_batch(const char* program_path, const char* variable_name);
// Whether a /SE: variable name may go into the batch file.
bool day_variable_name_ok(const char* name);

// Tests: the record and the utility's statics back to their start.
void day_state_reset();
