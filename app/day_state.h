// The day-count utility: its one global record and its operations.
#pragma once

#include <cstdint>

#include <daycount/platform/system.h>

struct day_state {
    int32_t netmail_day;
    sys_date new_date;
    sys_date saved_date;
    local_time* local_now;
    char* host_dir;  // GTPATH, upper case, ending in a backslash
    char* host_dir_as_written;  // the same in GTPATH's own case (in host_dir's
                                // block): the file lookups go by it
    bool date_refused;  // the date service refused a given or typed date
    bool out_of_memory;  // something the run needed could not be had (reported)
};

extern day_state the_day;

inline constexpr int day_variable_size = 30;  // 29 characters and a terminator

inline constexpr int64_t days_1970_to_1987 = 6209;  // day 0 is 1 January 1987

inline constexpr const char* weekday_names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};

// Exit statuses beyond 0 (done) and 1 (GTPATH unset).  Out of memory wins
// over every other failure.
inline constexpr int exit_out_of_memory = 1;
inline constexpr int exit_bad_command_line = 2;
inline constexpr int exit_batch_not_written = 3;

// The options read before the start-up.  When argument 1 is one of the help
// forms (-h, -?, /?) or begins with "--", reads the command line as GNU
// tools do (long options in any case, "--name=value" or "--name value"),
// does what it asks, sets status and returns true; else returns false and
// the run goes on to the start-up.
bool daycount_early_options(int argc, char** argv, int& status);

struct dc_command_options;

// --print [DATE] and --date-of DAY: one line on standard output, or a
// message; the exit status.
int print_day(const dc_command_options& options);
int print_date_of(const dc_command_options& options);
// Standard output flushed: 0, or 1 after a message when it could not all be
// written (a full disk), as GNU tools give.
int finish_standard_output();

// The long options of one command line, for the options' own work.
struct dc_command_options;
// The value an option was given ("--name=value" or the next argument), or
// null when it was given none or was not given.
const char* dc_option_value(const dc_command_options& options, const char* name);
bool dc_option_given(const dc_command_options& options, const char* name);

// The whole run; returns the exit status.
int daycount_main(int argc, char** argv);

void restore_at_exit();
void resolve_host_dir();
void compute_netmail_day();

// The netmail day of a local date: days from 1 January 1987.
int32_t netmail_day_of(const local_time& t);

void enter_date();
// Puts a date given as month, day and two-digit year (below 87: 2000-2086)
// on the clock, as new_date, after reading saved_date again; date_refused
// tells whether the date service took it.
void put_date_on_clock(int month, int day, int year);
// The same with the full year.
void put_full_date_on_clock(int month, int day, int year);
// The years the date service takes.
inline constexpr int first_clock_year = 1980;
inline constexpr int last_clock_year = 2099;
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
// Today's netmail day, for the options that print numbers; false, after a
// message, when the clock was never set and any number would be wrong.
bool netmail_day_today(int32_t& day);
// "YYYY-MM-DD" of a netmail day.
inline constexpr size_t netmail_date_size = 40;
void netmail_date_text(int32_t day, char (&out)[netmail_date_size]);
// The weekday's name of a netmail day.
const char* netmail_weekday(int32_t day);
int check_echo_age(const char* argument);
// Writes SETQUORB.BAT into the host directory (host_dir_as_written, else
// host_dir) with netmail_day; argument 0 null or empty names the program
// "daycount".  Returns 0, or exit_batch_not_written after reporting
// (sys_report) one line that names the file and the reason, or
// exit_out_of_memory after report_out_of_memory.
int write_day_batch(const char* program_path, const char* variable_name);
// Whether a /SE: variable name may go into the batch file: 1 to 29
// characters, letters, digits and $ _ # @ - . ! ~ only.
bool day_variable_name_ok(const char* name);

// Outside text (an argument, an environment value) quoted for a message
// (platform/quote.h), cut to a length that fits a line.
struct quoted {
    char text[256];
    explicit quoted(const char* outside);
};
// A message for standard error, "daycount: " and the formatted text, queued
// with sys_report so that it lands after the final screen.
void report_failure(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "memory exhausted", once a run, and the_day.out_of_memory set: the run
// ends with exit_out_of_memory, whatever else failed.
void report_out_of_memory();
// Why a file or directory could not be had, for a message: the program's
// words for the path layer's own failures, else the system's.
const char* failure_reason(int error);

struct text_window;
// The utility's windows stay on the screen when the run ends; this releases
// a shown window's buffers without taking it off the screen.
void leave_on_screen(text_window& win);

// The version mark "V" "2.0" and a maker's mark on the bottom frame row of
// a window made on the utility's 32 x 7 body.
void put_marks(text_window& win, int16_t bg, int16_t version_fg, const char* maker);

// Tests: the record and the utility's statics back to their start.
void day_state_reset();
