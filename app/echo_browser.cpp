// The --echoes window on a terminal: a framed, shadowed kit window as high as
// its rows need and the terminal allows, the echoes' rows coloured by age
// (and the stale ones marked "!", for a terminal without colour), scrolled
// by the cursor keys or less's keys until q or Esc.  It draws on the
// terminal's alternate screen, so the screen from before comes back when it
// is left (a terminal without one is cleared).  A key rewrites only the
// rows it changes; a resized or resumed terminal gets the window anew, and
// Ctrl-L paints it all again.
#include "app/echo_browser.h"

#include <cstdio>

#include <daycount/platform/console_render.h>
#include <daycount/winkit/text_window.h>

#include "app/echo_report.h"
#include "app/exit_status.h"

namespace {

constexpr int16_t background = 1;  // blue
constexpr int16_t frame_colour = 15;
constexpr int16_t title_colour = 14;
constexpr int16_t header_colour = 11;
constexpr int16_t status_colour = 7;
constexpr int16_t fresh_colour = 10;   // within a week: light green
constexpr int16_t ageing_colour = 14;  // up to the stale limit: yellow
constexpr int16_t stale_colour = 12;   // older: light red

constexpr int body_width = 58;
constexpr int smallest_height = 8;  // frame, header, one row, status, frame, shadow, a free row

// Rows: 0 the top frame (title), 1 the header, then the echoes, the status
// line, and the bottom frame.
constexpr int16_t header_row = 1;
constexpr int16_t first_echo_row = 2;

constexpr int ctrl_l = 0x0C;

struct browser {
    const echo_row* rows;
    size_t count;
    long stale;
    bool filtered;  // --stale was given: the title says so
    text_window win{};
    int16_t shown_rows = 0;  // echo rows the window holds
    size_t top = 0;          // the first echo shown
};

int16_t status_row(const browser& b) { return static_cast<int16_t>(first_echo_row + b.shown_rows); }

int16_t colour_of(const browser& b, int32_t age)
{
    if (age > b.stale)
        return stale_colour;
    return age <= 7 ? fresh_colour : ageing_colour;
}

size_t last_top(const browser& b)
{
    size_t page = static_cast<size_t>(b.shown_rows);
    return b.count > page ? b.count - page : 0;
}

// The rows of echoes from `top`, and the status line that tells where.
void put_echo_rows(browser& b)
{
    char text[96];
    for (int16_t i = 0; i < b.shown_rows; ++i) {
        size_t index = b.top + static_cast<size_t>(i);
        int16_t row = static_cast<int16_t>(first_echo_row + i);
        if (index < b.count) {
            // A blank between the frame and the text, or the stale mark.
            text[0] = b.rows[index].age > b.stale ? '!' : ' ';
            win_puts_plain(b.win, place_left_fill, row, background, colour_of(b, b.rows[index].age),
                           echo_row_text(b.rows[index], text + 1, sizeof text - 1) - 1);
        } else {
            win_puts_plain(b.win, place_left_fill, row, background, frame_colour, "");
        }
    }
    size_t last = b.top + static_cast<size_t>(b.shown_rows);
    // The scroll keys are named only where there is something to scroll.
    const char* keys = b.count > static_cast<size_t>(b.shown_rows) ? "\x18\x19 PgUp PgDn Home End   " : "";
    std::snprintf(text, sizeof text, " %zu-%zu of %zu   %sq quits", b.top + 1, last < b.count ? last : b.count,
                  b.count, keys);
    win_puts_plain(b.win, place_left_fill, status_row(b), background, status_colour, text);
}

// The whole window for the terminal's present size.
void draw_window(browser& b)
{
    int rows = con_screen_height, columns = con_screen_width;
    con_terminal_size(rows, columns);
    int height = rows < con_screen_height ? rows : con_screen_height;
    if (height < smallest_height)
        height = smallest_height;  // what does not fit is clipped
    int width = columns < con_screen_width ? columns : con_screen_width;
    int left = (width - body_width - 2) / 2 + 1;
    if (left < 1)
        left = 1;

    if (b.win.image)
        win_free(b.win);
    con_clear();
    // The body from row 1 down to the status line and frame below the last
    // echo, at most to two rows above the bottom: the shadow takes the next,
    // and the last stays free.
    size_t needed = b.count + 4;  // frames, header, the echoes and the status line
    int16_t bottom = static_cast<int16_t>(needed < static_cast<size_t>(height - 2) ? needed : height - 2);
    if (win_create(b.win, static_cast<int16_t>(left), 1, static_cast<int16_t>(left + body_width - 1), bottom,
                   background, frame_colour, win_frame_double, win_shadow_grey) != 0)
        return;
    b.shown_rows = static_cast<int16_t>(bottom - 1 - 3);  // all rows but frames, header and status
    if (b.top > last_top(b))
        b.top = last_top(b);
    char title[64];
    if (b.filtered)
        std::snprintf(title, sizeof title, " Echo ages, stalest first, --stale %ld ", b.stale);
    else
        std::snprintf(title, sizeof title, " Echo ages, stalest first ");
    win_puts_plain(b.win, place_centre, 0, background, title_colour, title);
    char header[96] = " ";
    echo_header_text(header + 1, sizeof header - 1);
    win_puts_plain(b.win, place_left_fill, header_row, background, header_colour, header);
    put_echo_rows(b);
    win_show(b.win);
}

// Where a key moves the first row shown.
size_t scrolled(const browser& b, int key)
{
    // A page keeps its last row in sight; less's Space and b move a whole window.
    const size_t window = static_cast<size_t>(b.shown_rows > 1 ? b.shown_rows : 1);
    const size_t page = window > 1 ? window - 1 : 1;
    const size_t last = last_top(b);
    // The PC's keys, and less's.
    switch (key) {
    case dc_key_up: case 'k': return b.top > 0 ? b.top - 1 : 0;
    case dc_key_down: case 'j': return b.top < last ? b.top + 1 : last;
    case dc_key_page_up: return b.top > page ? b.top - page : 0;
    case dc_key_page_down: return b.top + page < last ? b.top + page : last;
    case 'b': return b.top > window ? b.top - window : 0;
    case ' ': return b.top + window < last ? b.top + window : last;
    case dc_key_home: case 'g': return 0;
    case dc_key_end: case 'G': return last;
    default: return b.top;
    }
}

}  // namespace

int echo_browse(const echo_row* rows, size_t count, long stale, bool filtered)
{
    con_open(dc_render_mode::tty);
    bool alternate = con_alternate_screen(true);
    con_cursor(con_cursor_hidden);
    browser b{rows, count, stale, filtered};
    draw_window(b);
    for (;;) {
        int key = con_get_key();
        if (key == 'q' || key == 'Q' || key == dc_key_escape || key == dc_key_end_of_input)
            break;
        if (key == dc_key_resize) {
            draw_window(b);
            continue;
        }
        if (key == ctrl_l) {
            con_repaint();
            continue;
        }
        size_t top = scrolled(b, key);
        if (top != b.top) {
            b.top = top;
            put_echo_rows(b);
        }
    }
    win_free(b.win);  // the alternate screen goes with it
    con_window(1, 1, con_screen_width, con_screen_height);
    if (!alternate)
        con_clear();  // no screen from before to come back: none of the window stays
    con_cursor(con_cursor_normal);
    return exit_done;
}
