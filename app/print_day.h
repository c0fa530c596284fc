// The options for scripts (print_day.cpp): --print [DATE] and --date-of
// DAY, and today's netmail day as they and the echo overview read it.
#pragma once

#include <cstdint>

struct dc_command_options;

// --print [DATE] and --date-of DAY: one line on standard output, or a
// message; the exit status.
int print_day(const dc_command_options& options);
int print_date_of(const dc_command_options& options);

// Today's netmail day, for the options that print numbers; false, after a
// message, when the clock was never set and any number would be wrong.
bool netmail_day_today(int32_t& day);
