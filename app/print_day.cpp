// The options for scripts: --print [DATE], the netmail day of today or of a
// date, and --date-of DAY, the calendar date of a netmail day.  They read
// the clock and its zone as the windows do and print one line on standard
// output; a refused date or day, or a clock that was never set, prints
// nothing there, so a script never reads a wrong day as a right one.
#include "app/print_day.h"

#include <cstdio>
#include <cstdlib>

#include "app/day_state.h"
#include "app/daycount.h"
#include "app/exit_status.h"
#include "app/netmail_day.h"
#include "app/report.h"
#include "app/usage.h"

namespace {

// A whole decimal number, with an optional sign and nothing around it.  One
// too large for a long reads as the largest, which no range holds.
bool read_whole_number(const char* text, long& number)
{
    const char* digits = text + (*text == '-' || *text == '+');
    if (*digits < '0' || *digits > '9')
        return false;
    char* end = nullptr;
    number = std::strtol(text, &end, 10);
    return *end == '\0';
}

}  // namespace

int print_day(const dc_command_options& options)
{
    const char* date = dc_option_value(options, "--print");
    if (date && !put_date_argument_on_clock(date, date_forms::script))
        return exit_bad_command_line;
    int32_t day = 0;
    if (!date && !netmail_day_today(day))
        return exit_failed;
    if (date)
        day = netmail_day_of(sys_local_time(sys_time()));
    std::printf("%ld\n", static_cast<long>(day));
    return finish_standard_output();
}

int print_date_of(const dc_command_options& options)
{
    const char* text = dc_option_value(options, "--date-of");
    long day = 0;
    if (!read_whole_number(text, day)) {
        report_failure("invalid netmail day %s (expected a whole number)", quoted(text).text);
        return exit_bad_command_line;
    }
    if (day < netmail_first_day() || day > netmail_last_day()) {
        report_failure("netmail day %s is out of range (%ld to %ld)", quoted(text).text,
                       static_cast<long>(netmail_first_day()), static_cast<long>(netmail_last_day()));
        return exit_bad_command_line;
    }
    char date[netmail_date_size];
    netmail_date_text(static_cast<int32_t>(day), date);
    std::printf("%s %s\n", date, netmail_weekday(static_cast<int32_t>(day)));
    return finish_standard_output();
}

bool netmail_day_today(int32_t& day)
{
    const local_time& now = sys_local_time(sys_time());
    if (clock_never_set(now)) {
        report_failure("the clock stands on 1 January 1980, so it was never set: set the date and time");
        return false;
    }
    day = netmail_day_of(now);
    return true;
}

