// The echo age check: finds an echo's control file F<day><nnn>.<Exx> in
// \MAILIN\ of the current drive, then of C, D and E, and shows its age in
// days (or that none was found) in a window below the result window.
#include <cstdio>
#include <cstring>

#include "app/day_state.h"
#include "app/scan.h"
#include "winkit/text_window.h"

namespace {

constexpr const char* search_formats[] = {
    "\\MAILIN\\F????%c%c%c.%c%c%c",
    "C:\\MAILIN\\F????%c%c%c.%c%c%c",
    "D:\\MAILIN\\F????%c%c%c.%c%c%c",
    "E:\\MAILIN\\F????%c%c%c.%c%c%c",
};

// The day a control file's name carries: characters 2-5 read as "%4ld"
// reads them.  False when they hold no number: not a control file.
bool day_of_name(const char* name, int32_t& day)
{
    char digits[5] = {};
    for (int i = 0; i < 4 && name[0] && name[i + 1]; ++i)
        digits[i] = name[i + 1];
    long value = 0;
    if (scan_number(digits, 4, value) != 1)
        return false;
    day = static_cast<int32_t>(value);
    return true;
}

// The first control file of the search, in the order of the drives and then
// of the names.  Characters 1-3 and 5-7 of the argument make the pattern;
// a shorter argument, or one whose pattern characters would separate
// directories, finds nothing.
bool find_control_file(const char* argument, int32_t& day)
{
    if (std::strlen(argument) < 7)
        return false;
    const char picked[6] = {argument[4], argument[5], argument[6], argument[0], argument[1], argument[2]};
    for (char c : picked)
        if (c == '\\' || c == '/')
            return false;
    for (const char* format : search_formats) {
        char pattern[26];
        std::snprintf(pattern, sizeof pattern, format, picked[0], picked[1], picked[2], picked[3], picked[4],
                      picked[5]);
        find_result found{};
        for (int got = sys_find_first(pattern, found, 0); got == 0; got = sys_find_next(found))
            if (day_of_name(found.name, day))
                return true;
    }
    return false;
}

void show_not_found(const char* argument)
{
    text_window win{};
    win_create(win, 25, 14, 56, 20, 4, 15, 2, 3);
    put_marks(win, 4, 11, "ZUR//Czedi");
    win_puts(win, place_centre, 2, 4, 14, "No F CTL Files Could");
    win_puts(win, place_centre, 3, 4, 14, "Be Found On Drives C - E");
    win_printf(win, place_centre, 4, 4, 14, "For Echo: //W%s", argument);
    win_show(win);
    leave_on_screen(win);
}

void show_age(const char* argument, int32_t age)
{
    text_window win{};
    win_create(win, 25, 14, 56, 20, 3, 15, 2, 3);
    put_marks(win, 3, 1, "ZID//Brozu");
    win_printf(win, place_centre, 2, 3, 15, "%c%c%c//Y///W%c%c%c", argument[0], argument[1], argument[2],
               argument[4], argument[5], argument[6]);
    win_puts(win, place_centre, 3, 3, 1, "Is Currently");
    win_printf(win, place_centre, 4, 3, 15, "%ld //bDays Old", static_cast<long>(age));
    win_show(win);
    leave_on_screen(win);
}

}  // namespace

int check_echo_age(const char* argument)
{
    int32_t day = 0;
    if (find_control_file(argument, day))
        show_age(argument, static_cast<int32_t>(the_day.netmail_day - day));
    else
        show_not_found(argument);
    return 0;
}
