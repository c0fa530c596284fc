// The utility's spine: start-up, the dispatch on the first argument, the
// netmail day of the clock's date, the clock check and the result window.
#include "app/daycount.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <daycount/platform/console.h>
#include <daycount/platform/console_render.h>
#include <daycount/winkit/text_window.h>

#include "app/date_entry.h"
#include "app/day_batch.h"
#include "app/day_state.h"
#include "app/echo_age.h"
#include "app/echo_argument.h"
#include "app/exit_status.h"
#include "app/netmail_day.h"
#include "app/report.h"
#include "app/scan.h"
#include "platform/core/letter_case.h"
#include "platform/core/quote.h"

namespace {

// Holds "NMAIL$" from the start of daycount_main unless take_batch_argument puts an upper-cased
// /SE: name here; a name of 29 characters and its terminator fill it exactly.
char day_variable[day_variable_size];
// Only a request: daycount_main acts on it after show_result, because the batch file needs
// the_day.netmail_day computed first.
bool write_batch;

// The results of windows the terminal could not show whole, in screen
// order, for the one line that says so.
struct cut_window {
    int16_t top;
    char result[128];
};
constexpr int most_cut_windows = 3;
cut_window cut_windows[most_cut_windows];
int cut_window_count;
// window_cut passes these to con_cut_off and report_cut_windows prints them, so a window has to be
// tested before its cut is reported.
int cut_rows, cut_columns;  // the terminal's size

// Whether text begins with prefix, letters in any case: the dispatch reads
// argument 1 as if upper-cased.
bool starts_with(const char* text, const char* prefix)
{
    return dc_same_ignoring_case(text, prefix, std::strlen(prefix));
}

void show_clock_error()
{
    text_window win{};
    win_create(win, 25, 5, 56, 11, 4, 15, win_frame_double, win_shadow_grey);
    win_puts(win, place_centre, 2, 4, 14, "Your Computer's Date Is");
    win_puts(win, place_centre, 3, 4, 14, "Invalid.  Please Reset");
    win_puts(win, place_centre, 4, 4, 14, "The Computer Date and Time");
    win_show(win);
    if (window_cut(win))
        note_cut(win, "the computer's date is invalid: please reset it");
    // Reported here because a failed compute_netmail_day makes daycount_main return before its own
    // call of report_cut_windows.
    report_cut_windows();
    spk_tone(150);
    spk_delay(150);
    spk_tone(300);
    spk_delay(150);
    spk_off();
    leave_on_screen(win);
    con_window(1, 1, con_screen_width, con_screen_height);
    con_goto(79, 24);
}

// Needs a successful compute_netmail_day first: local_now is dereferenced without a test, and
// netmail_day is shown as it stands.
void show_result()
{
    const local_time& now = *the_day.local_now;
    text_window win{};
    win_create(win, 25, 5, 56, 11, 1, 15, win_frame_double, win_shadow_grey);
    put_marks(win, 1, 11, "ZUR//Czedi");
    win_puts(win, place_centre, 1, 1, 15, "Calender Date");
    win_printf(win, place_centre, 2, 1, 14, "%s  %2d-%02d-%d", weekday_names[now.weekday],
               now.month + 1, now.day, now.year + 1900);
    win_puts(win, place_centre, 4, 1, 15, "Netmail Day");
    win_printf(win, place_centre, 5, 1, 14, "%ld", static_cast<long>(the_day.netmail_day));
    win_show(win);
    // Tested before leave_on_screen, which releases the buffers that window_cut looks for through
    // win.image.
    if (window_cut(win)) {
        char result[96];
        std::snprintf(result, sizeof result, "%s %02d-%02d-%d, netmail day %ld", weekday_names[now.weekday],
                      now.month + 1, now.day, now.year + 1900, static_cast<long>(the_day.netmail_day));
        note_cut(win, result);
    }
    leave_on_screen(win);
}

// /SE or /SE:NAME: the batch file is to be written, with NAME (upper case)
// as its variable.  False, after saying why, when the name is refused.
bool take_batch_argument(char* arg)
{
    write_batch = true;
    // The caller has matched three characters, so arg[3] is at worst the terminator, and then
    // arg[4] is not read. "/SE" and "/SE:" both keep "NMAIL$".
    if (arg[3] != ':' || arg[4] == '\0')
        return true;
    if (!day_variable_name_ok(arg + 4)) {
        con_printf("\n\rThe /SE: Name May Hold Only Letters, Digits And $_#@-.!~ "
                   "(At Most 29)\n\r");
        report_failure("invalid /SE: name %s (letters, digits and $_#@-.!~ only, at most 29)",
                       quoted(arg + 4).text);
        return false;
    }
    // This changes argv[1] in place, so it comes after the check, whose message quotes the name as
    // typed.
    dc_upper_text(arg);
    std::snprintf(day_variable, sizeof day_variable, "%s", arg + 4);
    return true;
}

// Argument 1's own work, before the result window: true to go on to it,
// false when the run ends here with `status`.
bool dispatch(char* arg, int& status)
{
    if (starts_with(arg, "/SE") || starts_with(arg, "-SE")) {
        if (take_batch_argument(arg))
            return true;
        status = exit_bad_command_line;
        return false;
    }
    if (starts_with(arg, "/I") || starts_with(arg, "-I")) {
        if (enter_date())
            return true;
        status = exit_bad_command_line;
        return false;
    }
    // Anything but not_echo is taken as an echo, so "E01/12", which reads as no_file, goes to the
    // age check and not to the date parser. The parsed name is not used here; check_echo_age gets
    // the argument itself.
    if (echo_name echo; read_echo_argument(arg, echo_rule::window, echo) != echo_reading::not_echo) {
        dc_upper_text(arg);
        // check_echo_age subtracts the control file's day from the_day.netmail_day, so the day is
        // computed here already; daycount_main computes it again for the result window.
        if (!compute_netmail_day()) {
            status = exit_done;  // the clock warning is on the screen
            return false;
        }
        check_echo_age(arg);
        return true;
    }
    // The return value is not needed: a refused date still leads to the result window, and
    // daycount_main turns date_refused into exit_bad_command_line.
    put_date_argument_on_clock(arg, date_forms::window);
    return true;
}

}  // namespace

void put_marks(text_window& win, int16_t bg, int16_t version_fg, const char* maker)
{
    win_puts(win, 1, 6, bg, version_fg, "V");
    win_puts(win, 2, 6, bg, version_fg, "2.0");
    win_puts(win, 22, 6, bg, 12, maker);
}

void put_date_on_clock(int month, int day, int year)
{
    // The pivot is 87: year 86 becomes 2086 and year 87 becomes 1987.
    put_full_date_on_clock(month, day, year + (year < 87 ? 2000 : 1900));
}

void put_full_date_on_clock(int month, int day, int year)
{
    the_day.new_date.year = static_cast<int16_t>(year);
    the_day.new_date.day = static_cast<uint8_t>(day);
    the_day.new_date.month = static_cast<uint8_t>(month);
    // Must come before sys_set_date, or restore_at_exit would put back the date given instead of
    // the clock's own.
    sys_get_date(the_day.saved_date);
    sys_set_date(the_day.new_date);
    sys_date now;
    sys_get_date(now);
    // Acceptance is judged by reading the clock back: if year, month or day differs from new_date,
    // the date counts as refused.
    the_day.date_refused = now.year != the_day.new_date.year ||
                           now.month != the_day.new_date.month || now.day != the_day.new_date.day;
}

bool put_date_argument_on_clock(const char* text, date_forms forms)
{
    // Fields the text does not supply make the date invalid.
    int month = 0, day = 0, year = 0;
    bool full_year = false;
    bool is_date = false;
    // A script's text that is not an ISO date still gets the second scan. An ISO date always has
    // its full year, so no century is added below.
    if (forms == date_forms::script && scan_iso_date(text, year, month, day))
        is_date = full_year = true;
    else
        is_date = scan_date_argument(text, month, day, year, full_year);
    // No calendar has a month 0, so text that is no date takes the same path through the date
    // service and sets date_refused there.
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
    // Compares new_date.year and not the local year, which may still be two digits: for "87" it is
    // 87 here but 1987 in new_date.
    if (is_date && (the_day.new_date.year < dc_first_year || the_day.new_date.year > dc_last_year))
        report_failure("invalid date %s: out of range (%d-%d)", shown.text, dc_first_year, dc_last_year);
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
    // Months count from 0 and years from 1900, so 0, 1 and 80 mean 1 January 1980.
    return t.month == 0 && t.day == 1 && t.year == 80;
}

void restore_at_exit()
{
    sys_set_date(the_day.saved_date);
    con_cursor(con_cursor_normal);
}

bool resolve_host_dir()
{
    const char* value = sys_getenv("GTPATH");
    if (!value || !*value) {
        con_printf("\n\rGTPATH Environment Variable Not Set\n\r");
        report_failure("GTPATH is not set or is empty: it must name the host directory");
        return false;
    }
    size_t length = std::strlen(value);
    bool has_backslash = value[length - 1] == '\\';
    // Room for the form written too, which the lookups go by.
    auto* dir = static_cast<char*>(mem_alloc_far(static_cast<uint32_t>(2 * (length + 2))));
    if (!dir) {
        con_printf("\n\rNot Enough Memory\n\r");
        report_out_of_memory();
        return false;
    }
    std::memcpy(dir, value, length);
    if (!has_backslash)
        dir[length++] = '\\';
    dir[length] = '\0';
    // length now counts the backslash. For "C:\HOST" the first form takes bytes 0 to 8 with its
    // terminator and this copy bytes 9 to 17, the last of the 18 allocated. The copy must precede
    // dc_upper_text, or the case as written would be lost.
    the_day.host_dir_as_written = static_cast<char*>(std::memcpy(dir + length + 1, dir, length + 1));
    dc_upper_text(dir);
    the_day.host_dir = dir;
    return true;
}

bool compute_netmail_day()
{
    int64_t t = sys_time();
    // Keeps the address of the record sys_local_time returns, not a copy; show_result reads the
    // date through it.
    the_day.local_now = &sys_local_time(t);
    const local_time& now = *the_day.local_now;
    // The warning is for a clock that was never set, not for a date given:
    // 01-01-1980 is a date like any other.
    bool given_date_on_clock = the_day.new_date.year != 0 && !the_day.date_refused;
    // new_date.year is 0 until a date is put on the clock, as the_day is a zero-initialised
    // global. So 01-01-80 given as argument 1 passes, while the same clock reading with no
    // argument brings the warning.
    if (clock_never_set(now) && !given_date_on_clock) {
        show_clock_error();
        return false;
    }
    the_day.netmail_day = netmail_day_of(now);
    return true;
}

void leave_on_screen(text_window& win)
{
    // Released as if never shown, so nothing under it is put back.
    win.shown = 0;
    win_free(win);
}

bool window_cut(const text_window& win)
{
    // A window without an image was never created and does not count as cut.
    return win.image && con_cut_off(win.left, win.top, win.right, win.bottom, cut_rows, cut_columns);
}

void note_cut(const text_window& win, const char* result)
{
    // The array is full, so a further result is dropped rather than written past its end.
    if (cut_window_count == most_cut_windows)
        return;
    int at = cut_window_count++;
    // Insertion by top row: the echo window (top 14) is noted before the result window (top 5), so
    // its entry moves up one place and the line reads from the top of the screen down.
    while (at > 0 && cut_windows[at - 1].top > win.top) {
        cut_windows[at] = cut_windows[at - 1];
        --at;
    }
    cut_windows[at].top = win.top;
    std::snprintf(cut_windows[at].result, sizeof cut_windows[at].result, "%s", result);
}

void report_cut_windows()
{
    if (cut_window_count == 0)
        return;
    // Each entry adds at most 127 characters and a two-character separator, less than its 130, so
    // length stays below the array size and the room left cannot wrap round.
    char results[most_cut_windows * 130] = "";
    size_t length = 0;
    for (int i = 0; i < cut_window_count; ++i)
        length += static_cast<size_t>(std::snprintf(results + length, sizeof results - length, "%s%s",
                                                    i > 0 ? "; " : "", cut_windows[i].result));
    report_failure("the terminal (%dx%d) is smaller than the %s: %s", cut_columns, cut_rows,
                   cut_window_count > 1 ? "windows" : "window", results);
    // Emptied so that another call does not report the same windows again.
    cut_window_count = 0;
}

int daycount_main(int argc, char** argv)
{
    std::strcpy(day_variable, "NMAIL$");
    write_batch = false;
    cut_window_count = 0;

    sys_at_exit(restore_at_exit);
    con_cursor(con_cursor_hidden);
    con_clear();
    if (!resolve_host_dir())
        return exit_failed;
    sys_get_date(the_day.saved_date);

    int status = exit_done;
    // Without an argument the clock's own date is shown. When dispatch returns false it has
    // already set status.
    if (argc > 1 && argv[1] && !dispatch(argv[1], status))
        return status;
    // Covers a typed date as well: enter_date returns true even when the clock refused what was
    // typed.
    if (the_day.date_refused)
        status = exit_bad_command_line;
    if (!compute_netmail_day())
        return exit_done;
    show_result();
    if (write_batch) {
        int batch_status = write_day_batch(argc > 0 ? argv[0] : nullptr, day_variable);
        // A successful write leaves status alone, so it cannot hide an earlier failure.
        if (batch_status != exit_done)
            status = batch_status;
    }
    report_cut_windows();
    con_window(1, 1, con_screen_width, con_screen_height);
    // Row 22 lies below the echo window, whose body ends at row 20.
    con_goto(1, 22);
    // Running out of memory outranks any other status, since check_echo_age then shows no window
    // and lets the run go on.
    return the_day.out_of_memory ? exit_failed : status;
}

