// The echo age check: finds an echo's control file F<day><nnn>.<Exx> in
// \MAILIN\ of the current drive, then of C, D and E (app/echo_search.h), and
// shows its age in days (or that none was found) in a window below the
// result window.
#include "app/echo_age.h"

#include <cstdio>

#include <daycount/winkit/text_window.h>

#include "app/day_state.h"
#include "app/daycount.h"
#include "app/echo_search.h"

namespace {

// The echo as a message shows it: printable ASCII as it is, any other byte
// as '?', cut to fit.
const char* printable(const char* text, char (&out)[16])
{
    size_t n = 0;
    for (; text[n] && n < sizeof out - 1; ++n)
        out[n] = text[n] >= 0x20 && text[n] < 0x7F ? text[n] : '?';
    out[n] = '\0';
    return out;
}

void show_not_found(const char* argument)
{
    text_window win{};
    win_create(win, 25, 14, 56, 20, 4, 15, win_frame_double, win_shadow_grey);
    put_marks(win, 4, 11, "ZUR//Czedi");
    win_puts(win, place_centre, 2, 4, 14, "No F CTL Files Could");
    win_puts(win, place_centre, 3, 4, 14, "Be Found On Drives C - E");
    win_printf(win, place_centre, 4, 4, 14, "For Echo: //W%s", argument);
    win_show(win);
    if (window_cut(win)) {
        char result[128], echo[16];
        std::snprintf(result, sizeof result, "no control file for echo %s on drives C - E",
                      printable(argument, echo));
        note_cut(win, result);
    }
    leave_on_screen(win);
}

void show_age(const char* argument, int32_t age)
{
    text_window win{};
    win_create(win, 25, 14, 56, 20, 3, 15, win_frame_double, win_shadow_grey);
    put_marks(win, 3, 1, "ZID//Brozu");
    win_printf(win, place_centre, 2, 3, 15, "%c%c%c//Y///W%c%c%c", argument[0], argument[1], argument[2],
               argument[4], argument[5], argument[6]);
    win_puts(win, place_centre, 3, 3, 1, "Is Currently");
    win_printf(win, place_centre, 4, 3, 15, "%ld //bDays Old", static_cast<long>(age));
    win_show(win);
    if (window_cut(win)) {
        char result[128], echo[16];
        std::snprintf(result, sizeof result, "%s is %ld days old", printable(argument, echo),
                      static_cast<long>(age));
        note_cut(win, result);
    }
    leave_on_screen(win);
}

}  // namespace

// Memory that ran out shows no window: no control file may be there, and
// none may be missing.  The run ends with exit_failed after the result
// window.
void check_echo_age(const char* argument)
{
    echo_file found;
    switch (echo_find(argument, the_day.netmail_day, found, nullptr)) {
    case echo_lookup::found: show_age(argument, static_cast<int32_t>(the_day.netmail_day - found.day)); break;
    case echo_lookup::none: show_not_found(argument); break;
    case echo_lookup::out_of_memory: break;
    }
}
