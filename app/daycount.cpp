// The utility's spine: start-up, the dispatch on the first argument, the
// netmail day of the clock's date, the clock check and the result window.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/day_state.h"
#include "app/scan.h"
#include <daycount/platform/console.h>
#include "platform/core/quote.h"
#include <daycount/winkit/text_window.h>

day_state the_day;

namespace {

char day_variable[day_variable_size];
bool write_batch;

// Whether text begins with prefix, letters in any case: the dispatch reads
// argument 1 as if upper-cased.
bool starts_with(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

void to_upper(char* text)
{
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 'a' + 'A');
}

void show_clock_error()
{
    text_window win{};
    win_create(win, 25, 5, 56, 11, 4, 15, 2, 3);
    win_puts(win, place_centre, 2, 4, 14, "Your Computer's Date Is");
    win_puts(win, place_centre, 3, 4, 14, "Invalid.  Please Reset");
    win_puts(win, place_centre, 4, 4, 14, "The Computer Date and Time");
    win_show(win);
    spk_tone(150);
    spk_delay(150);
    spk_tone(300);
    spk_delay(150);
    spk_off();
    leave_on_screen(win);
    con_window(1, 1, con_screen_width, con_screen_height);
    con_goto(79, 24);
    sys_exit(0);
}

void show_result()
{
    const local_time& now = *the_day.local_now;
    text_window win{};
    win_create(win, 25, 5, 56, 11, 1, 15, 2, 3);
    put_marks(win, 1, 11, "ZUR//Czedi");
    win_puts(win, place_centre, 1, 1, 15, "Calender Date");
    win_printf(win, place_centre, 2, 1, 14, "%s  %2d-%02d-%d", weekday_names[now.weekday],
               now.month + 1, now.day, now.year + 1900);
    win_puts(win, place_centre, 4, 1, 15, "Netmail Day");
    win_printf(win, place_centre, 5, 1, 14, "%ld", static_cast<long>(the_day.netmail_day));
    win_show(win);
    leave_on_screen(win);
}

}  // namespace

void put_marks(text_window& win, int16_t bg, int16_t version_fg, const char* maker)
{
    win_puts(win, 1, 6, bg, version_fg, "V");
    win_puts(win, 2, 6, bg, version_fg, "2.0");
    win_puts(win, 22, 6, bg, 12, maker);
}

int32_t netmail_day_of(const local_time& t)
{
    return static_cast<int32_t>(dc_days_from_civil(t.year + 1900, t.month + 1, t.day) -
                                days_1970_to_1987);
}

void put_date_on_clock(int month, int day, int year)
{
    put_full_date_on_clock(month, day, year + (year < 87 ? 2000 : 1900));
}

void put_full_date_on_clock(int month, int day, int year)
{
    the_day.new_date.year = static_cast<int16_t>(year);
    the_day.new_date.day = static_cast<uint8_t>(day);
    the_day.new_date.month = static_cast<uint8_t>(month);
    sys_get_date(the_day.saved_date);
    sys_set_date(the_day.new_date);
    sys_date now;
    sys_get_date(now);
    the_day.date_refused = now.year != the_day.new_date.year ||
                           now.month != the_day.new_date.month || now.day != the_day.new_date.day;
}

bool put_date_argument_on_clock(const char* text, date_forms forms)
{
    // Fields the text does not supply make the date invalid.
    int month = 0, day = 0, year = 0;
    bool full_year = false;
    bool is_date = false;
    if (forms == date_forms::script && scan_iso_date(text, year, month, day))
        is_date = full_year = true;
    else
        is_date = scan_date_argument(text, month, day, year, full_year);
    if (!is_date)
        month = 0;
    if (full_year)
        put_full_date_on_clock(month, day, year);
    else
        put_date_on_clock(month, day, year);
    if (!the_day.date_refused)
        return true;
    // The date service refused it; the message says which rule it broke.
    const quoted shown(text);
    if (is_date && (the_day.new_date.year < first_clock_year || the_day.new_date.year > last_clock_year))
        report_failure("invalid date %s: out of range (%d-%d)", shown.text, first_clock_year, last_clock_year);
    else if (is_date)
        report_failure("invalid date %s: no such day", shown.text);
    else if (forms == date_forms::script)
        report_failure("invalid date %s (expected MM-DD-YY, MM-DD-YYYY or YYYY-MM-DD)", shown.text);
    else if (scan_iso_date(text, year, month, day))
        report_failure("invalid date %s (expected MM-DD-YY or MM-DD-YYYY; YYYY-MM-DD is for --print)",
                       shown.text);
    else
        report_failure("invalid date %s (expected MM-DD-YY or MM-DD-YYYY)", shown.text);
    return false;
}

bool clock_never_set(const local_time& t)
{
    return t.month == 0 && t.day == 1 && t.year == 80;
}

void report_failure(const char* format, ...)
{
    char line[768];
    int length = std::snprintf(line, sizeof line, "daycount: ");
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + length, sizeof line - static_cast<size_t>(length), format, args);
    va_end(args);
    sys_report(line);
}

void report_out_of_memory()
{
    if (!the_day.out_of_memory)
        report_failure("memory exhausted");
    the_day.out_of_memory = true;
}

const char* failure_reason(int error)
{
    switch (error) {
    case dc_error_other_names: return "the file has other names (hard links) and is never rewritten in place";
    case dc_error_no_working_directory: return "the working directory no longer exists";
    default: return file_error_text(error);
    }
}

quoted::quoted(const char* outside) { quote_text(text, sizeof text, outside); }

void restore_at_exit()
{
    sys_set_date(the_day.saved_date);
    con_cursor(2);
}

void resolve_host_dir()
{
    const char* value = sys_getenv("GTPATH");
    if (!value || !*value) {
        con_printf("\n\rGTPATH Environment Variable Not Set\n\r");
        report_failure("GTPATH is not set or is empty: it must name the host directory");
        sys_exit(1);
    }
    size_t length = std::strlen(value);
    bool has_backslash = value[length - 1] == '\\';
    // Room for the form written too, which the lookups go by.
    auto* dir = static_cast<char*>(mem_alloc_far(static_cast<uint32_t>(2 * (length + 2))));
    if (!dir) {
        con_printf("\n\rNot Enough Memory\n\r");
        report_out_of_memory();
        sys_exit(exit_out_of_memory);
    }
    std::memcpy(dir, value, length);
    if (!has_backslash)
        dir[length++] = '\\';
    dir[length] = '\0';
    the_day.host_dir_as_written = static_cast<char*>(std::memcpy(dir + length + 1, dir, length + 1));
    to_upper(dir);
    the_day.host_dir = dir;
}

void compute_netmail_day()
{
    int64_t t = sys_time();
    the_day.local_now = &sys_local_time(t);
    const local_time& now = *the_day.local_now;
    // The warning is for a clock that was never set, not for a date given:
    // 01-01-1980 is a date like any other.
    bool given_date_on_clock = the_day.new_date.year != 0 && !the_day.date_refused;
    if (clock_never_set(now) && !given_date_on_clock)
        show_clock_error();
    the_day.netmail_day = netmail_day_of(now);
}

void leave_on_screen(text_window& win)
{
    // Released as if never shown, so nothing under it is put back.
    win.shown = 0;
    win_free(win);
}

void day_state_reset()
{
    mem_free(the_day.host_dir);
    the_day = day_state{};
    write_batch = false;
}

int daycount_main(int argc, char** argv)
{
    std::strcpy(day_variable, "NMAIL$");
    write_batch = false;

    sys_at_exit(restore_at_exit);
    con_cursor(0);
    con_clear();
    resolve_host_dir();
    sys_get_date(the_day.saved_date);

    int status = 0;
    if (argc > 1 && argv[1]) {
        char* arg = argv[1];
        if (starts_with(arg, "/SE") || starts_with(arg, "-SE")) {
            write_batch = true;
            if (arg[3] == ':' && arg[4] != '\0') {
                if (!day_variable_name_ok(arg + 4)) {
                    con_printf("\n\rThe /SE: Name May Hold Only Letters, Digits And $_#@-.!~ "
                               "(At Most 29)\n\r");
                    report_failure("invalid /SE: name %s (letters, digits and $_#@-.!~ only, "
                                   "at most 29)",
                                   quoted(arg + 4).text);
                    sys_exit(exit_bad_command_line);
                }
                to_upper(arg);
                std::snprintf(day_variable, sizeof day_variable, "%s", arg + 4);
            }
        } else if (starts_with(arg, "/I") || starts_with(arg, "-I")) {
            enter_date();
        } else if ((arg[0] == 'E' || arg[0] == 'e') && arg[1] && arg[2] && arg[3] == '/') {
            to_upper(arg);
            compute_netmail_day();
            check_echo_age(arg);
        } else {
            put_date_argument_on_clock(arg, date_forms::window);
        }
    }

    if (the_day.date_refused)
        status = exit_bad_command_line;
    compute_netmail_day();
    show_result();
    if (write_batch) {
        int batch_status = write_day_batch(argc > 0 ? argv[0] : nullptr, day_variable);
        if (batch_status != 0)
            status = batch_status;
    }
    con_window(1, 1, con_screen_width, con_screen_height);
    con_goto(1, 22);
    return the_day.out_of_memory ? exit_out_of_memory : status;
}
