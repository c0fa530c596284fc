// Interactive date entry: month, day and year typed into a magenta window,
// one two-character field at a time, then put on the clock.  Where no screen
// shows the window (TERM=dumb, a text screen asked for on the terminal), the
// same texts are asked line by line on the terminal.
#include "app/date_entry.h"

#include <cstdio>
#include <cstring>

#include <daycount/platform/console.h>
#include <daycount/platform/console_render.h>
#include <daycount/winkit/text_window.h>

#include "app/day_state.h"
#include "app/daycount.h"
#include "app/report.h"
#include "app/scan.h"

namespace {

constexpr int16_t magenta = 5;
constexpr int field_row = 5;  // console-window row of the fields
constexpr int field_length = 2;

bool line_by_line;  // the terminal shows no screen: ask with prompts

// One field typed as a line on the terminal, after its prompt; it goes into
// the window as typed keys would.  Null at the end of input.
const char* prompted_field(const char* name, char (&line)[64])
{
    char prompt[32];
    std::snprintf(prompt, sizeof prompt, "%s: ", name);
    con_prompt(prompt);
    if (!con_prompt_line(line, sizeof line))
        return nullptr;
    line[std::strlen(line) > field_length ? field_length : std::strlen(line)] = '\0';
    con_puts(line);
    return line;
}

// Reads one field, asked for by `name` where it is asked line by line, at
// console-window column x into value; false, after saying so, when the
// input ended first.
bool read_field(text_window& win, int x, const char* name, int16_t& value)
{
    char buffer[2 + field_length + 1];
    buffer[0] = field_length + 1;
    char line[64];
    con_goto(x, field_row);
    const char* text = line_by_line ? prompted_field(name, line) : con_read_line(buffer);
    if (!text) {
        if (line_by_line)
            con_prompt("\n");
        leave_on_screen(win);
        con_window(1, 1, con_screen_width, con_screen_height);
        con_goto(1, 22);
        con_printf("Date entry ended before a date was typed\n\r");
        report_failure("standard input ended before a date was typed");
        return false;
    }
    long number = 0;
    if (scan_number(text, 2, number) != 1)
        number = 0;
    win_clear_line(win, 5, magenta);
    value = static_cast<int16_t>(number);
    return true;
}

void warn(text_window& win, const char* message)
{
    win_puts(win, place_centre, 5, magenta, 15, message);
    if (line_by_line) {
        con_prompt(message);
        con_prompt("\n");
    }
    spk_tone(300);
    spk_delay(75);
    spk_tone(150);
    spk_delay(75);
    spk_off();
}

}  // namespace

bool enter_date()
{
    con_cursor(con_cursor_normal);
    con_window(25, 5, 75, 15);
    text_window win{};
    win_create(win, 25, 5, 56, 11, magenta, 15, win_frame_double, win_shadow_grey);
    win_puts(win, place_centre, 1, magenta, 14, "Please Enter The Date");
    win_puts(win, place_centre, 2, magenta, 14, "You Would Like The NETMAIL");
    win_puts(win, place_centre, 3, magenta, 14, "Date For");
    win_puts(win, place_centre, 4, magenta, 15, "__ - __ - __");
    win_puts(win, 1, 6, magenta, 11, "V");
    win_puts(win, 3, 6, magenta, 11, "2.0");
    win_puts(win, 22, 6, magenta, 12, "ZUR//Czedi");
    win_show(win);
    con_set_fg(14);
    con_set_bg(magenta);
    line_by_line = con_prompts_needed();
    if (line_by_line)
        con_prompt("Please Enter The Date\nYou Would Like The NETMAIL\nDate For\n__ - __ - __\n");

    int16_t month = 0;
    for (;;) {
        if (!read_field(win, 11, "Month", month))
            return false;
        if (month >= 1 && month <= 12)
            break;
        warn(win, "Month Must Be From 1 - 12");
        win_puts(win, 9, 4, magenta, 15, "__");
    }
    int16_t day = 0;
    for (;;) {
        if (!read_field(win, 16, "Day", day))
            return false;
        if (day >= 1 && day <= 31)
            break;
        warn(win, "Day Must Be From 1 - 31");
        win_printf(win, 9, 4, magenta, 14, "%2d //W- __ - __", month);
    }
    int16_t year = 0;
    if (!read_field(win, 21, "Year", year))
        return false;
    leave_on_screen(win);
    put_date_on_clock(month, day, year);
    if (the_day.date_refused) {
        // Only a day past its month's end gets here: month and day were
        // checked, and every two-digit year is one the clock takes.
        char typed[24];  // three fields of any int16_t
        std::snprintf(typed, sizeof typed, "%02d-%02d-%02d", month, day, year);
        report_failure("invalid date %s: no such day", quoted(typed).text);
    }
    return true;
}
