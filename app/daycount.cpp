// The utility's spine: start-up, the dispatch on the first argument, the
// netmail day of the clock's date, the clock check and the result window.
#include <cstring>

#include "app/day_state.h"
#include "app/scan.h"
#include "platform/console.h"
#include "winkit/text_window.h"

day_state the_day;

namespace {

constexpr int64_t days_1970_to_1987 = 6209;

constexpr const char* weekday_names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
char day_variable[day_variable_size];
bool write_batch;

// The string functions here are loops of our own: each library function a
// run calls costs its first call a symbol look-up, more than these loops do.

size_t length_of(const char* text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

// A text copied into a fixed buffer, cut to fit and always terminated.
template <size_t size>
void copy_text(char (&to)[size], const char* text)
{
    size_t i = 0;
    for (; i < size - 1 && text[i]; ++i)
        to[i] = text[i];
    to[i] = '\0';
}

bool starts_with(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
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
    if (year < 87)
        year += 100;
    the_day.new_date.year = static_cast<int16_t>(year + 1900);
    the_day.new_date.day = static_cast<uint8_t>(day);
    the_day.new_date.month = static_cast<uint8_t>(month);
    sys_get_date(the_day.saved_date);
    sys_set_date(the_day.new_date);
    sys_date now;
    sys_get_date(now);
    the_day.date_refused = now.year != the_day.new_date.year ||
                           now.month != the_day.new_date.month || now.day != the_day.new_date.day;
}

void restore_at_exit()
{
    sys_set_date(the_day.saved_date);
    con_cursor(2);
}

void resolve_host_dir()
{
    const char* value = sys_getenv("GTPATH");
    if (!value) {
        con_printf("\n\rGTPATH Environment Variable Not Set\n\r");
        sys_exit(1);
    }
    size_t length = length_of(value);
    bool has_backslash = length > 0 && value[length - 1] == '\\';
    // Room for the form written too, which the lookups go by.
    auto* dir = static_cast<char*>(mem_alloc_far(static_cast<uint32_t>(2 * (length + 2))));
    if (!dir) {
        con_printf("\n\rNot Enough Memory\n\r");
        sys_exit(1);
    }
    for (size_t i = 0; i <= length; ++i)  // the terminator too
        dir[i] = value[i];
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
    if (now.month == 0 && now.day == 1 && now.year == 80)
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
    copy_text(day_variable, "NMAIL$");
    write_batch = false;

    sys_at_exit(restore_at_exit);
    con_cursor(0);
    con_clear();
    resolve_host_dir();
    sys_get_date(the_day.saved_date);

    int status = 0;
    if (argc > 1 && argv[1]) {
        char* arg = argv[1];
        to_upper(arg);
        if (starts_with(arg, "/SE") || starts_with(arg, "-SE")) {
            write_batch = true;
            if (arg[3] == ':' && arg[4] != '\0') {
                if (!day_variable_name_ok(arg + 4)) {
                    con_printf("\n\rThe /SE: Name May Hold Only Letters, Digits And $_#@-.!~ "
                               "(At Most 29)\n\r");
                    sys_exit(exit_bad_command_line);
                }
                copy_text(day_variable, arg + 4);
            }
        } else if (starts_with(arg, "/I") || starts_with(arg, "-I")) {
            enter_date();
        } else if (arg[0] == 'E' && arg[1] && arg[2] && arg[3] == '/') {
            compute_netmail_day();
            check_echo_age(arg);
        } else {
            // Fields the text does not supply make the date invalid.
            int month = 0, day = 0, year = 0;
            if (scan_date(arg, month, day, year) != 3)
                month = 0;
            put_date_on_clock(month, day, year);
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
    return status;
}
