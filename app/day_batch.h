// The day-variable batch file SETQUORB.BAT (day_batch.cpp).
#pragma once

inline constexpr int day_variable_size = 30;  // 29 characters and a terminator

// Writes SETQUORB.BAT into the host directory (host_dir_as_written) with
// netmail_day; argument 0 null or empty names the program "daycount".
// Returns 0, or exit_not_written after reporting (sys_report) one line that
// names the file and the reason, or exit_failed after report_out_of_memory.
int write_day_batch(const char* program_path, const char* variable_name);
// Whether a /SE: variable name may go into the batch file: 1 to 29
// characters, letters, digits and $ _ # @ - . ! ~ only.
bool day_variable_name_ok(const char* name);
